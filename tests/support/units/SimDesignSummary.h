#pragma once

#include <cstdio>
#include <functional>
#include <string>

/** What a simulated unit holds of a design, as one line to compare: each part's name, size
    and a hash of its bytes ("/Dev/Netlist 4096 #1a2b3c4d"), in the order added. Two summaries
    are equal when the unit holds the same parts with the same bytes. */
class SimDesignSummary
{
public:
    void add (const std::string& part, const std::string& bytes)
    {
        char hash[24];
        std::snprintf (hash, sizeof hash, "%08zx", std::hash<std::string> {}(bytes) & 0xFFFFFFFFu);
        note (part, std::to_string (bytes.size()) + " #" + hash);
    }

    /** A part given as a text of its own (a count, a state). */
    void note (const std::string& part, const std::string& text)
    {
        if (! line.empty())
            line += ", ";

        line += part + " " + text;
    }

    /** "none" when nothing was added. */
    std::string text() const { return line.empty() ? "none" : line; }

private:
    std::string line;
};
