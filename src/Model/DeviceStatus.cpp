/*
 * Fixed labels for the off, starting and running kinds; errors show their message.
 */
#include "Model/DeviceStatus.h"

std::string DeviceStatus::label() const
{
    switch (kind_) {
    case Kind::off:
        return "未启用";
    case Kind::starting:
        return "启动中…";
    case Kind::running:
        return "运行中";
    case Kind::error:
        break;
    }
    return message_;
}
