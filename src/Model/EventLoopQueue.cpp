/*
 * Installs, once, a poster that hands each piece of work to the application object as a queued
 * call, so it runs later on that object's thread.
 */
#include "Model/EventLoopQueue.h"

#include "Platform/MainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>

void EventLoopQueue::install()
{
    if (MainQueue::hasPoster())
        return;
    MainQueue::install([](MainQueue::Work work) {
        if (auto* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
    });
}
