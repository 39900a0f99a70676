#include "web/ui/CShareHtmlCtrl.h"

#include "web/ui/GifClipboard.h"

#include <QPointer>
#include <QUrl>
#include <QVariant>

namespace vp {

namespace {

// The address of the image "onlyimg" is (by id, else by name), or of the image it lies in; null
// when there is no such element or no image on its way up.
constexpr const char* kFindPictureScript =
    "(function(){"
    "var e=document.getElementById('onlyimg')||document.getElementsByName('onlyimg')[0];"
    "for(var n=e;n;n=n.parentElement){"
    "if(n.tagName==='img'||n.tagName==='IMG')return n.src;}"
    "return null;})()";

} // namespace

void CShareHtmlCtrl::onCommand(int id) {
    if (id == kCopyCommand)
        copyPicture();
    else
        CHtmlCtrl::onCommand(id);
}

void CShareHtmlCtrl::copyPicture() {
    if (browser() == nullptr) {
        if (onCopied)
            onCopied(false); // nothing was ever shown
        return;
    }
    QPointer<CShareHtmlCtrl> self(this);
    runScript(kFindPictureScript, [self](const QVariant& result) {
        if (!self)
            return;
        // Only a picture on this computer is copied: its bytes are what a chat program needs.
        QUrl source(result.toString());
        bool copied = result.typeId() == QMetaType::QString && source.isLocalFile() &&
                      CopyGifToClipboard(source.toLocalFile());
        if (self->onCopied)
            self->onCopied(copied);
    });
}

} // namespace vp
