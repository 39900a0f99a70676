// The steps of an update run and the status text the update dialog shows for each. Plain
// values, used on the user-interface thread.
#pragma once

namespace vp {

enum UpdateState : int {
    NotStarted = 0,
    FetchingList = 1,
    ListReady = 2,
    Downloading = 3,
    Downloaded = 4,
    Installed = 5,
    UpToDate = 6,
    ListFailed = 7,
    DownloadFailed = 8,
    InstallFailed = 9,
};

// The status line for a state, in Chinese and marked for translation in the context "Update";
// any value outside the enumeration reads "未知错误".
const char* UpdateStatusText(int state);

// Installed, UpToDate and the failures end a run, as does any unknown value.
bool IsEndState(int state);

} // namespace vp
