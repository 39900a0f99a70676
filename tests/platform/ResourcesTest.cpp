/*
 * Checks that pictures, an icon and cursors load by number, that a cursor's hot spot is its
 * picture's centre, and that an unknown number gives a null image or the arrow cursor.
 */
#include "platform/Resources.h"

#include <QPixmap>

#include <gtest/gtest.h>

namespace vp {
namespace {

TEST(Resources, PicturesIconAndCursorsByNumber) {
    for (int id : {166, 167, 168, 170, 173, 192}) {
        EXPECT_FALSE(loadPngResource(id).isNull()) << id;
    }
    const QImage sprite = loadPngResource(192);
    // An odd width could not be split into equal halves.
    EXPECT_EQ(sprite.width() % 2, 0); // two frames side by side
    EXPECT_FALSE(loadIconResource(128).isNull());
    for (int id : {129, 132, 133}) {
        const QCursor cursor = loadCursorResource(id);
        const QPixmap picture = cursor.pixmap();
        ASSERT_FALSE(picture.isNull()) << id;
        EXPECT_EQ(cursor.hotSpot(), QPoint(picture.width() / 2, picture.height() / 2)) << id;
    }
    EXPECT_TRUE(loadPngResource(999).isNull());
    EXPECT_TRUE(loadIconResource(999).isNull());
    EXPECT_EQ(loadCursorResource(999).shape(), Qt::ArrowCursor);
}

} // namespace
} // namespace vp
