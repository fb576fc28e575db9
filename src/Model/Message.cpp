/*
 * Builds a message piece by piece, recording each name's byte offset and length as it is appended,
 * so names are never searched for afterwards.
 */
#include "Model/Message.h"

Message::Message(std::string sentence)
    : text(std::move(sentence))
{
}

Message& Message::add(std::string_view sentence)
{
    text += sentence;
    return *this;
}

Message& Message::addName(std::string_view name)
{
    names.push_back({ text.size(), name.size(), false });
    text += name;
    return *this;
}

Message& Message::addQuoted(std::string_view name)
{
    text += "「";
    // The start is taken after 「 (three UTF-8 bytes), so the brackets stay outside the name's
    // span.
    names.push_back({ text.size(), name.size(), true });
    text += name;
    text += "」";
    return *this;
}

Message& Message::add(const Message& more)
{
    const size_t shift = text.size();
    for (Name n : more.names) {
        n.start += shift;
        names.push_back(n);
    }
    text += more.text;
    return *this;
}
