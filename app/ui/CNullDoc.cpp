/*
 * A static flag shared by every instance refuses later calls.
 */
#include "app/ui/CNullDoc.h"

namespace vp {

bool CNullDoc::OnNewDocument() {
    static bool created = false;
    if (created)
        return false;
    created = true;
    return true;
}

} // namespace vp
