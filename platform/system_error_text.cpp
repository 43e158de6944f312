/*
 * Turns an errno value into a short Chinese message. Related codes share one text (EACCES with
 * EPERM, EMFILE with ENFILE, ETXTBSY with EBUSY, ENXIO with ENODEV), and any unlisted code falls
 * back to a generic text that carries the number.
 */
#include "platform/system_error_text.h"

#include <cerrno>

namespace platform {

QString systemErrorText(int error_number) {
    const char* text = nullptr;
    switch (error_number) {
        // Zero means no failure, so callers get an empty string they can test with isEmpty.
        case 0:
            return {};
        case EACCES:
        case EPERM:
            text = "没有权限";
            break;
        case ENOENT:
            text = "文件或文件夹不存在";
            break;
        case ENOSPC:
            text = "磁盘空间不足";
            break;
        case EDQUOT:
            text = "超出磁盘配额";
            break;
        case EFBIG:
            text = "文件太大";
            break;
        case EROFS:
            text = "磁盘是只读的";
            break;
        case EEXIST:
            text = "文件已存在";
            break;
        case ENOTDIR:
            text = "路径中有一项不是文件夹";
            break;
        case EISDIR:
            text = "这是一个文件夹";
            break;
        case ENAMETOOLONG:
            text = "文件名太长";
            break;
        case EIO:
            text = "读写磁盘时出错";
            break;
        case EMFILE:
        case ENFILE:
            text = "打开的文件太多";
            break;
        case ENOMEM:
            text = "内存不足";
            break;
        case ETXTBSY:
        case EBUSY:
            text = "文件正在使用中";
            break;
        case ELOOP:
            text = "路径中的链接太多";
            break;
        case EINVAL:
            text = "参数无效";
            break;
        case ENXIO:
        case ENODEV:
            text = "设备不存在";
            break;
        default:
            // Returned directly because the number is already filled into the QString; for
            // example, an unlisted code 123 ends the text with 123.
            return QStringLiteral("系统错误 %1").arg(error_number);
    }
    // The texts are UTF-8 literals, so they are decoded as UTF-8 rather than Latin-1.
    return QString::fromUtf8(text);
}

}  // namespace platform
