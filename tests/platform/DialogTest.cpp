/*
 * Checks that a dialog built from a template creates its controls, turns user input into commands
 * and edit notices, and ends a modal run with the right result. The test dialog records what its
 * handlers receive and passes commands on to the base class, whose default handling ends the
 * dialog on OK and cancel. Controls exist only after create(), which the tests without a modal run
 * call first. Modal tests queue their command, close or deletion beforehand, because doModal()
 * blocks until the run has ended.
 */
#include "platform/Dialog.h"
#include "platform/Messages.h"
#include "tests/support/WindowHarness.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace vp {
namespace {

using testing::WindowHarness;

// The trailing true on control 1059 makes it start hidden; the other controls leave it out and are
// shown.
const DialogTemplate kTemplate{
    177,
    300,
    200,
    "设置",
    {
        {1085, ControlKind::Button, "确定", Rect::fromSize(10, 150, 80, 30)},
        {1043, ControlKind::Label, "帧/秒", Rect::fromSize(10, 10, 60, 20)},
        {1059, ControlKind::Static, "", Rect::fromSize(100, 10, 40, 20), true},
        {1084, ControlKind::Edit, "水印", Rect::fromSize(10, 40, 200, 24)},
    },
};

class TestDialog : public Dialog {
public:
    TestDialog() : Dialog(kTemplate) {}
    std::vector<int> commands;
    std::vector<int> edits;
    bool initialised = false;

    void onCommand(int id) override {
        commands.push_back(id);
        // Leaving this call out would keep OK and cancel from ending the dialog, and doModal()
        // from returning.
        Dialog::onCommand(id);
    }

protected:
    // Looks up a control to show that the template is already built when this hook runs.
    void onInitDialog() override { initialised = control(1085) != nullptr; }
    void onEditChange(int id) override { edits.push_back(id); }
};

struct DialogFixture : ::testing::Test {
    WindowHarness harness;
};

TEST_F(DialogFixture, BuildsTheTemplateAndFindsControlsById) {
    TestDialog dialog;
    EXPECT_EQ(dialog.control(1085), nullptr);
    dialog.create();
    EXPECT_TRUE(dialog.initialised);
    EXPECT_EQ(dialog.size(), QSize(300, 200));
    EXPECT_EQ(dialog.text(), "设置");
    EXPECT_EQ(dialog.controlText(1085), "确定");
    EXPECT_EQ(dialog.controlText(1043), "帧/秒");
    EXPECT_EQ(dialog.controlRect(1043), Rect::fromSize(10, 10, 60, 20));
    EXPECT_TRUE(dialog.control(1059)->isHidden());
    EXPECT_FALSE(dialog.control(1085)->isHidden());
    EXPECT_EQ(dialog.control(4242), nullptr);
    EXPECT_TRUE(dialog.controlRect(4242).isEmpty());
    dialog.setControlText(1084, "新水印");
    EXPECT_EQ(dialog.controlText(1084), "新水印");
    EXPECT_TRUE(dialog.edits.empty()); // only the user's edits notify
}

TEST_F(DialogFixture, ButtonClicksAndKeysBecomeCommands) {
    TestDialog dialog;
    dialog.create();
    ASSERT_TRUE(WindowHarness::showAndExpose(&dialog));
    // The point is relative to the button and is the middle of its 80 x 30 area.
    harness.click(dialog.control(1085), QPoint(40, 15));
    EXPECT_EQ(dialog.commands, std::vector<int>{1085});
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.commands, (std::vector<int>{1085, kIdCancel}));
    EXPECT_FALSE(dialog.isVisible()); // the default cancel ends the dialog
}

TEST_F(DialogFixture, UserEditsNotify) {
    TestDialog dialog;
    dialog.create();
    ASSERT_TRUE(WindowHarness::showAndExpose(&dialog));
    QTest::keyClick(dialog.control(1084), Qt::Key_A);
    EXPECT_EQ(dialog.edits, std::vector<int>{1084});
}

TEST_F(DialogFixture, BindControlPutsTheReplacementInThePlaceOfTheControl) {
    TestDialog dialog;
    dialog.create();
    auto* replacement = new QLabel;
    // The replacement takes over the id, parent, place, text and hidden state of the old control.
    // It is made without a parent because the dialog becomes its parent here, and Qt parents
    // delete their children.
    EXPECT_TRUE(dialog.bindControl(1043, replacement));
    EXPECT_EQ(dialog.control(1043), replacement);
    EXPECT_EQ(replacement->parentWidget(), &dialog);
    EXPECT_EQ(replacement->geometry(), QRect(10, 10, 60, 20));
    EXPECT_EQ(replacement->text(), "帧/秒");
    EXPECT_FALSE(replacement->isHidden());
    auto* other = new QWidget;
    EXPECT_TRUE(dialog.bindControl(1059, other));
    EXPECT_TRUE(other->isHidden());
    QWidget stray;
    // An unknown id has no place to hand over, so the call reports false.
    EXPECT_FALSE(dialog.bindControl(4242, &stray));
}

TEST_F(DialogFixture, DoModalReturnsTheEndResult) {
    TestDialog dialog;
    // Posted before the run starts, the command waits in the queue and is handled inside
    // doModal().
    dialog.postCommand(kIdOk);
    EXPECT_EQ(dialog.doModal(), kIdOk);
    EXPECT_FALSE(dialog.isVisible());
    dialog.postCommand(1085); // not an ending command
    dialog.postCommand(kIdCancel);
    EXPECT_EQ(dialog.doModal(), kIdCancel);
    // The list covers both runs of the same dialog. Command 1085 was handled in the second one
    // without ending it.
    EXPECT_EQ(dialog.commands, (std::vector<int>{kIdOk, 1085, kIdCancel}));
}

// A dialog whose cancel does nothing, like a toolbar that must stay up.
class StubbornDialog : public TestDialog {
public:
    // Cancel is recorded but not passed on, so the default handling that would end the dialog does
    // not run.
    void onCommand(int id) override {
        commands.push_back(id);
        if (id != kIdCancel) {
            Dialog::onCommand(id);
        }
    }
};

TEST_F(DialogFixture, ClosingByTheWindowManagerIsCancel) {
    TestDialog dialog;
    // Queued, so the close happens once the modal run is processing events and not before it
    // begins.
    QMetaObject::invokeMethod(
        &dialog, [&dialog] { dialog.close(); }, Qt::QueuedConnection);
    EXPECT_EQ(dialog.doModal(), kIdCancel);
    EXPECT_EQ(dialog.commands, std::vector<int>{kIdCancel}); // its own cancel handling ran
    EXPECT_FALSE(dialog.isVisible());

    // The modal run also ends when the dialog's cancel handling keeps it open.
    StubbornDialog stubborn;
    QMetaObject::invokeMethod(
        &stubborn, [&stubborn] { stubborn.close(); }, Qt::QueuedConnection);
    EXPECT_EQ(stubborn.doModal(), kIdCancel);
    EXPECT_EQ(stubborn.commands, std::vector<int>{kIdCancel});

    // A modeless dialog whose cancel does nothing stays shown.
    stubborn.create();
    ASSERT_TRUE(WindowHarness::showAndExpose(&stubborn));
    stubborn.close();
    EXPECT_TRUE(stubborn.isVisible());
}

TEST_F(DialogFixture, ADialogDestroyedDuringItsRunEndsItAsCancelled) {
    // Made on the heap because the queued call deletes it in the middle of its own run. doModal()
    // must still return afterwards, with the cancel result.
    auto* dialog = new TestDialog;
    QMetaObject::invokeMethod(
        dialog, [dialog] { delete dialog; }, Qt::QueuedConnection);
    EXPECT_EQ(dialog->doModal(), kIdCancel); // and touches nothing of the dead dialog
}

} // namespace
} // namespace vp
