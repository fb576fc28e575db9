/*
 * Turns an errno into a short Chinese cause for the user: the common file and disk errors get
 * fixed wording, EACCES and EPERM share one, EDOM covers a model that could not be encoded, and
 * any other number falls back to std::strerror.
 */
#include "Model/ErrorText.h"

#include <cerrno>
#include <cstring>

namespace ErrorText {

std::string cause(int error)
{
    switch (error) {
    case ENOSPC:
        return "磁盘已满";
    case EDQUOT:
        return "磁盘配额已用完";
    case EFBIG:
        return "文件超过了大小上限";
    case EACCES:
    case EPERM:
        return "没有权限";
    case EROFS:
        return "磁盘是只读的";
    case ENOENT:
        return "文件或文件夹不存在";
    case ENOTDIR:
        return "路径中有一项不是文件夹";
    case EEXIST:
        return "已有同名文件";
    case EISDIR:
        return "那里是一个文件夹";
    case EINVAL:
        return "不是普通文件";
    case ELOOP:
        return "链接绕成了圈";
    case EIO:
        return "读写出错";
    case EDOM:
        return "内容里有无法保存的数值";
    default:
        return std::strerror(error);
    }
}

}
