// The translation context "Library" of the library's windows, for texts shown from code that is
// not a translated class of its own (a tile, the export window): LibraryTexts::tr("…").
#pragma once

#include <QCoreApplication>

namespace vp {

class LibraryTexts {
    Q_DECLARE_TR_FUNCTIONS(Library)
};

} // namespace vp
