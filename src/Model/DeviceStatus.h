// The run state of one virtual device. A device without a status counts as off.
#pragma once

#include <string>

class DeviceStatus {
public:
    enum class Kind { error, off, starting, running };

    DeviceStatus() = default; // off
    static DeviceStatus off() { return DeviceStatus(Kind::off, {}); }
    static DeviceStatus starting() { return DeviceStatus(Kind::starting, {}); }
    static DeviceStatus running() { return DeviceStatus(Kind::running, {}); }
    static DeviceStatus error(std::string message) { return DeviceStatus(Kind::error, std::move(message)); }

    Kind kind() const { return kind_; }
    bool isError() const { return kind_ == Kind::error; }
    // The error's message; "" for the other cases.
    const std::string& message() const { return message_; }

    // The status line: "未启用", "启动中…", "运行中" or the error's message (a localisation key).
    std::string label() const;

    bool operator==(const DeviceStatus&) const = default;

private:
    DeviceStatus(Kind kind, std::string message)
        : kind_(kind)
        , message_(std::move(message))
    {
    }

    Kind kind_ = Kind::off;
    std::string message_;
};
