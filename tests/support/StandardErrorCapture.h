#pragma once
// What the process writes on its standard error (file descriptor 2, whoever
// writes it: the program, Qt, a library below them) while the object lives.
#include <cstdio>
#include <string>

#include <unistd.h>

class StandardErrorCapture
{
public:
    StandardErrorCapture()
    {
        std::fflush(stderr);
        file_ = std::tmpfile();
        if (file_)
        {
            saved_ = ::dup(2);
            ::dup2(::fileno(file_), 2);
        }
    }
    ~StandardErrorCapture()
    {
        restore();
        if (file_)
            std::fclose(file_);
    }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // What was written; ends the capture.
    std::string Text()
    {
        restore();
        if (!file_)
            return "(no capture)";
        std::string text;
        std::rewind(file_);
        char buffer[4096];
        std::size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof buffer, file_)) > 0)
            text.append(buffer, read);
        return text;
    }

private:
    void restore()
    {
        if (saved_ >= 0)
        {
            std::fflush(stderr);
            ::dup2(saved_, 2);
            ::close(saved_);
            saved_ = -1;
        }
    }

    std::FILE* file_ = nullptr;
    int saved_ = -1;
};
