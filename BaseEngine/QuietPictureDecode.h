#pragma once
// Quiet picture decoding: what Qt's image readers say about a picture they
// refuse or mend ("Maximum supported image dimension is 65500 pixels",
// "XPM pixels missing ...", libpng's warnings, which Qt passes on) stays
// off the terminal. The program writes no diagnostic output; a refused
// picture is reported by its caller.
//
// Install() sets, once at start, a logging rule that turns off Qt's
// categories of image reading ("qt.gui.imageio" and those under it). Rules
// from the environment variable QT_LOGGING_RULES come after it and win, so
// a developer hears the readers again with
//   QT_LOGGING_RULES="qt.gui.imageio*=true"
// Nothing process-wide is swapped while a picture is decoded: whatever any
// thread writes on the standard error, and Qt's other messages, go out as
// they are.
//
// What libpng writes itself ("libpng error: Invalid IHDR data") is not
// kept off: Qt gives libpng no error handler of its own, so libpng writes
// those lines straight on the C stream stderr, and only swapping that
// stream, which every thread writes on, would silence them.
//
// This header includes no Qt header.
class QuietPictureDecode
{
public:
    QuietPictureDecode() = delete;

    // Sets the rule. Called at the start of the program (and of the test
    // programs), before any thread decodes; it replaces rules set earlier
    // through QLoggingCategory::setFilterRules.
    static void Install();
};
