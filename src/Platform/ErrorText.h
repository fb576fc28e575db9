// How the program words a failed system operation for the user: the errno's cause in a few Chinese
// words ("磁盘已满"), in the style of the other messages.
#pragma once

#include <exception>
#include <optional>
#include <string>

namespace ErrorText {

// The cause an errno stands for; for the rare ones without a wording, the system's code in
// Chinese words ("系统错误 18（EXDEV）").
std::string cause(int error);

// The errno a system error carries (a std::system_error or std::filesystem::filesystem_error of
// the system's own categories); none for any other exception.
std::optional<int> errnoOf(const std::exception& error);

// What an exception says to the user: a system error (a std::system_error or
// std::filesystem::filesystem_error from the system) by its cause, any other by its own text.
std::string of(const std::exception& error);

}
