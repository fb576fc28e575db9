// Widget tests: a QApplication on the offscreen platform, the real store on a stepped simulated
// machine in a home of its own, and screenshots of what a user would see.
#pragma once

#include "Model/EditingFixture.h"
#include "UI/Style/DarkAppearance.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <ostream>
#include <string>

// Failure messages show texts as texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '[' << list.join(" | ").toStdString() << ']'; }

class UiFixture : public EditingFixture {
protected:
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance()) {
            qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
            static int argc = 1;
            static char name[] = "tests_UI";
            static char* argv[] = { name, nullptr };
            auto* app = new QApplication(argc, argv);
            DarkAppearance::apply(*app); // as the program shows itself
        }
    }

    // Saves what the widget shows as "<name>.png" in the build's screenshots folder, for people to
    // look at; the path written.
    static QString saveShot(QWidget& widget, const QString& name)
    {
        const QString dir = QStringLiteral(TAVRINE_BINARY_DIR) + "/screenshots";
        QDir().mkpath(dir);
        const QString path = dir + "/" + name + ".png";
        widget.grab().save(path);
        return path;
    }

    // Lets queued events, layouts and paints happen.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // The window that receives the next key press, as the window system chooses it: an open popup
    // holds the keyboard, else the focused window.
    static QWindow* keyboardHolder()
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup->windowHandle();
        return QGuiApplication::focusWindow();
    }

    // A key pressed where the window system sends it.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWindow* holder = keyboardHolder();
        ASSERT_TRUE(holder) << "no window of the program has the keyboard";
        QTest::keyClick(holder, key, modifiers);
        settle();
    }
};
