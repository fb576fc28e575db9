/*
 * Turns errnos and exceptions into short Chinese causes. cause maps common errnos to fixed
 * wordings and otherwise falls back to the number, plus the symbolic name where glibc can give it.
 * errnoOf takes the errno out of a std::system_error only when its category is the generic or the
 * system one. of combines the two, falling back to the exception's own text.
 */
#include "Platform/ErrorText.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace ErrorText {

namespace {

    // The errno's symbolic name ("EXDEV"), or nothing where the C library cannot tell it.
    const char* codeName(int error)
    {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
        // strerrorname_np exists from glibc 2.32 on and returns null for a number it does not
        // know. cause then leaves the name out.
        return ::strerrorname_np(error);
#else
        (void)error;
        return nullptr;
#endif
    }

}

std::string cause(int error)
{
    // Some errnos share one wording: EACCES and EPERM, EMFILE and ENFILE, ENXIO and ENODEV.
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
    case ENAMETOOLONG:
        return "文件名太长";
    case EXDEV:
        return "不能跨磁盘移动文件";
    case EMFILE:
    case ENFILE:
        return "同时打开的文件太多";
    case EBUSY:
        return "文件正被占用";
    case ETXTBSY:
        return "文件正在运行，不能改写";
    case EINTR:
        return "操作被打断了";
    case EBADF:
        return "文件句柄无效";
    case ENOTEMPTY:
        return "文件夹不是空的";
    case EMLINK:
        return "链接数到了上限";
    case ENOMEM:
        return "内存不足";
    case EAGAIN:
        return "系统资源暂时不够";
    case ENXIO:
    case ENODEV:
        return "设备不存在";
    case EOVERFLOW:
        return "文件太大，无法处理";
    case ETIMEDOUT:
        return "操作超时";
    case ESTALE:
        return "网络上的文件已经失效";
    case EOPNOTSUPP:
        return "文件系统不支持这项操作";
    case ENOEXEC:
        return "不是可以运行的程序";
    case E2BIG:
        return "参数太长";
    default:
        break;
    }
    // An errno with no case here, say 9999, comes out as 系统错误 9999. The name in full-width
    // parentheses is added only when codeName returns one.
    const char* name = codeName(error);
    return "系统错误 " + std::to_string(error) + (name ? std::string("（") + name + "）" : std::string());
}

std::optional<int> errnoOf(const std::exception& error)
{
    // filesystem_error derives from system_error, so this cast catches it too. Codes of other
    // categories, such as iostream errors, are not errnos and give none.
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        const auto& category = system->code().category();
        if (category == std::generic_category() || category == std::system_category())
            return system->code().value();
    }
    return std::nullopt;
}

std::string of(const std::exception& error)
{
    const auto code = errnoOf(error);
    // cause always returns text, so what() is shown only for exceptions that carry no errno.
    return code ? cause(*code) : error.what();
}

}
