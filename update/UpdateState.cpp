#include "update/UpdateState.h"

#include "platform/ShownText.h"

namespace vp {

const char* UpdateStatusText(int state) {
    switch (state) {
    case NotStarted:
        return VP_TRANSLATE_NOOP("Update", "启动");
    case FetchingList:
        return VP_TRANSLATE_NOOP("Update", "检查更新");
    case ListReady:
        return VP_TRANSLATE_NOOP("Update", "检查差异文件");
    case Downloading:
        return VP_TRANSLATE_NOOP("Update", "下载文件");
    case Downloaded:
        return VP_TRANSLATE_NOOP("Update", "安装文件");
    case Installed:
        return VP_TRANSLATE_NOOP("Update", "升级成功,请重新启动.");
    case UpToDate:
        return VP_TRANSLATE_NOOP("Update", "已经是最新版本");
    case ListFailed:
        return VP_TRANSLATE_NOOP("Update", "加载动图.");
    case DownloadFailed:
        return VP_TRANSLATE_NOOP("Update", "加载动图.");
    case InstallFailed:
        return VP_TRANSLATE_NOOP("Update", "安装失败.");
    default:
        return VP_TRANSLATE_NOOP("Update", "未知错误");
    }
}

bool IsEndState(int state) {
    // Relies on the enumeration's order: a new working step must be numbered below Installed, or
    // the run would stop there.
    return state < NotStarted || state >= Installed;
}

} // namespace vp
