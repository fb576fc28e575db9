#include "UiBench.h"

#include "Audio/AppPaths.h"
#include "Model/ManualClock.h"
#include "Model/ModelFiles.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

namespace uibench {

std::unique_ptr<RouterStore> startedStore(const std::vector<VirtualDeviceConfig>& devices)
{
    if (!devices.empty())
        ModelFiles::saveConfigs(AppPaths::appSupport() / ModelFiles::configFileName, devices);
    RouterStore::Options options;
    options.clock = std::make_shared<ManualClock>();
    options.arguments = std::vector<std::string> { "tavrine" };
    auto store = std::make_unique<RouterStore>(std::move(options));
    store->start();
    return store;
}

bool showExposed(QWidget& widget, QSize size)
{
    widget.resize(size);
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget))
        return false;
    QCoreApplication::processEvents();
    return true;
}

}
