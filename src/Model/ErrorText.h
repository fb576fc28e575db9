// How the store words a failed file operation for the user: the errno's cause in a few Chinese
// words ("磁盘已满"), in the style of the other messages.
#pragma once

#include <string>

namespace ErrorText {

// The cause an errno stands for; the system's own text for the rare ones without a wording.
std::string cause(int error);

}
