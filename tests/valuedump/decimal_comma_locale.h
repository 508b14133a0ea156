#pragma once
// Runs a test under a locale that writes numbers with a decimal comma, as the
// windowed program does once Qt has set the process locale from the
// environment. When the system lacks de_DE.UTF-8 it is generated into a
// private directory (LOCPATH), which needs no rights on the system.
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "scratch_dir.h"
#include "tests/support/child_process.h"

class DecimalCommaLocale {
public:
    static constexpr const char* kName = "de_DE.UTF-8";

    DecimalCommaLocale()
    {
        if (std::setlocale(LC_ALL, kName) == nullptr) {
            GenerateLocale();
        }
        if (std::setlocale(LC_ALL, kName) == nullptr) {
            m_missing = std::string(kName) + " is not installed and could not be generated: " + m_generator_output;
        } else if (std::strcmp(std::localeconv()->decimal_point, ",") != 0) {
            m_missing = std::string(kName) + " does not write a decimal comma";
        }
    }
    ~DecimalCommaLocale()
    {
        std::setlocale(LC_ALL, "C");
        if (m_set_locpath) {
            ::unsetenv("LOCPATH");
        }
    }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // Empty when the locale is in effect, else why not.
    const std::string& Missing() const { return m_missing; }

private:
    void GenerateLocale()
    {
        const std::string target = m_dir.File(kName);
        // localedef may end with a warning status and still write the locale:
        // whether it is usable shows when it is set.
        runProgram({"/bin/sh", "-c", "exec localedef -i de_DE -f UTF-8 '" + target + "'"}, &m_generator_output);
        ::setenv("LOCPATH", m_dir.File("").c_str(), 1);
        m_set_locpath = true;
    }

    ScratchDir m_dir;
    std::string m_generator_output;
    bool m_set_locpath = false;
    std::string m_missing;
};
