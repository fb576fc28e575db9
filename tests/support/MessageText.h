// The text of a store message, to compare with the text a user reads.
#pragma once

#include "Model/Message.h"

#include <optional>
#include <ostream>
#include <string>

inline std::optional<std::string> textOf(const std::optional<Message>& message)
{
    return message ? std::optional(message->text) : std::nullopt;
}

// Failure output shows a message as its text.
inline void PrintTo(const Message& message, std::ostream* os)
{
    *os << '"' << message.text << '"';
}
