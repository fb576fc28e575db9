#include "UI/Window/EmptyStateView.h"

#include "Model/RouterStore.h"
#include "UI/Controls/StyledLabel.h"
#include "UI/Controls/SymbolLabel.h"
#include "UI/Style/Fonts.h"
#include "UI/Style/Symbols.h"
#include "UI/Style/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int explanationWidth = 320;
}

EmptyStateView::EmptyStateView(RouterStore& store, QWidget* parent)
    : QWidget(parent)
{
    auto* symbol = new SymbolLabel(QStringLiteral("waveform.badge.plus"), 40, Theme::textDim(), this);

    auto* title = new StyledLabel(QStringLiteral("还没有虚拟设备"), Fonts::system(15, QFont::DemiBold),
        palette().color(QPalette::WindowText), this);
    auto* explanation
        = new StyledLabel(QStringLiteral("新建一个虚拟设备，把 App 的声音接入会议、直播或录音软件。"),
            Fonts::system(11.5), Theme::textDim(), this);
    explanation->setWordWrap(true);
    explanation->setAlignment(Qt::AlignHCenter);
    explanation->setMaximumWidth(explanationWidth);
    // Its height follows the lines at its width; without that flag the layout keeps the height of
    // the label's own guess at a width, a line more than the text needs here.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    explanation->setSizePolicy(policy);
    explanation_ = explanation;

    newDevice_
        = new QPushButton(Symbols::icon(QStringLiteral("plus"), palette().color(QPalette::ButtonText), 14),
            QStringLiteral("新建虚拟设备"), this);
    newDevice_->setFont(Fonts::system(13));
    newDevice_->setIconSize(QSize(12, 12));
    newDevice_->setMinimumHeight(30);
    newDevice_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(newDevice_, &QPushButton::clicked, this, [&store] { store.addDevice(); });

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(title, 0, Qt::AlignHCenter);
    // Centred by stretches rather than by alignment, so that the wrapped text gets the height of
    // all its lines; the text takes all the width it may have (up to its 320) before they do.
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(explanation, 1000);
    centred->addStretch(1);
    texts->addLayout(centred);

    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(16);
    stack->addStretch(1);
    stack->addWidget(symbol, 0, Qt::AlignHCenter);
    stack->addLayout(texts);
    stack->addWidget(newDevice_, 0, Qt::AlignHCenter);
    stack->addStretch(1);
}

void EmptyStateView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Theme::panel());
}
