// A tiny borderless dialog hosting one CStaticBar. Laid over a control of a dialog ("attached"),
// it takes the control's place, caption and id, hides the control and, as a button, turns clicks
// on the bar into the control's command to that dialog. Owned by the dialog or view that uses it;
// user-interface thread only.
#pragma once

#include "platform/Dialog.h"
#include "toolkit/ui/CStaticBar.h"

#include <string>

namespace vp {

class CNanoWnd : public Dialog {
public:
    static constexpr int kTemplateId = 150;
    static constexpr int kBarControlId = 1059;

    struct RectF {
        float left = 0, top = 0, right = 0, bottom = 0;
    };

    CNanoWnd();
    ~CNanoWnd() override;

    CStaticBar bar;
    bool attached = false;
    bool shown = false;
    int commandId = 0; // posted to the parent on a click (button attach only)
    int controlId = 0; // the replaced control (both attaches)

    // Lays the overlay over control `id` of `parent` as an interactive button whose clicks are
    // the control's command; the caption is `text`, or the control's text when `text` is empty.
    // False (and nothing changed) when the dialog has no such control.
    bool attachAsButton(Dialog& parent, int id, const std::string& text);
    // The same as a passive label: no hover, sprite grid or command.
    bool attachAsLabel(Dialog& parent, int id, const std::string& text);

    // Moves the overlay and makes the bar fill it. A free (unattached) overlay skips an unchanged
    // rectangle.
    void moveOverlay(int left, int top, int width, int height);
    // Sets the bar's caption and repaints.
    void setOverlayText(const std::string& textUtf8);
    void hideOverlay();
    // The overlay's rectangle in its parent's client coordinates (the screen when it has none).
    RectF overlayRect() const;
    void setTransparentHit(bool on);
    bool transparentHit() const { return m_transparentHit; }

    void onCommand(int id) override; // Enter and Esc do nothing

protected:
    void onInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool attach(Dialog& parent, int id, const std::string& text, bool asButton);

    bool m_transparentHit = false;
};

} // namespace vp
