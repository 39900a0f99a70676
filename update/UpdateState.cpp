/*
 * Turns a run's state number into the dialog's status line and decides which states stop the run.
 */
#include "update/UpdateState.h"

namespace vp {

const char* UpdateStatusText(int state) {
    switch (state) {
    case NotStarted:
        return "启动";
    case FetchingList:
        return "检查更新";
    case ListReady:
        return "检查差异文件";
    case Downloading:
        return "下载文件";
    case Downloaded:
        return "安装文件";
    case Installed:
        return "升级成功,请重新启动.";
    case UpToDate:
        return "已经是最新版本";
    case ListFailed:
        return "加载动图.";
    case DownloadFailed:
        return "加载动图.";
    case InstallFailed:
        return "安装失败.";
    default:
        return "未知错误";
    }
}

bool IsEndState(int state) {
    // Relies on the enumeration's order: a new working step must be numbered below Installed, or
    // the run would stop there.
    return state < NotStarted || state >= Installed;
}

} // namespace vp
