#pragma once
// Quiet while a picture of a document is decoded: what Qt's image readers
// and the libraries below them say about a picture they refuse or mend
// ("Maximum supported image dimension is 65500 pixels", "libpng error:
// Invalid IHDR data", "XPM pixels missing ...") goes nowhere. The program
// writes no diagnostic output; a refused picture is reported by its caller.
//
// Two ways lead to the terminal, and both are closed while one of these
// lives:
// - Qt's messages (its readers, and libjpeg's through them) go through the
//   process's message handler. A handler is installed that drops those of
//   the threads that are decoding and passes the others on to the handler
//   it replaced.
// - libpng writes its errors on the C stream stderr itself. stderr is
//   pointed at the null device meanwhile (glibc lets the program set it);
//   this is process-wide: whatever another thread writes on stderr during
//   a decode is lost. The file descriptor stays as it is, so the
//   sanitizers' reports still reach the terminal.
// Decodes may nest and run in several threads at once: the first to begin
// installs both, the last to end puts the previous ones back.
//
// This header includes no Qt header.
class QuietPictureDecode
{
public:
    QuietPictureDecode();
    ~QuietPictureDecode();
    QuietPictureDecode(const QuietPictureDecode&) = delete;
    QuietPictureDecode& operator=(const QuietPictureDecode&) = delete;
};
