#pragma once

#include "ids/images/XVarnelFirmware.h"
#include "support/units/SimVarnelUnit.h"

#include <algorithm>
#include <string>
#include <vector>

/** What a simulated Varnel unit received on its control connection, as proxy tests read it. */
namespace VarnelProxyTestSupport
{
    /** The control requests since the last clear, keep-alives left out. */
    inline std::vector<SimVarnelWire::Message> controlRequests (SimVarnelUnit& unit)
    {
        std::vector<SimVarnelWire::Message> found;

        for (auto& r : unit.received())
            if (r.channel == "control" && r.message.word != "KeepAlive")
                found.push_back (r.message);

        return found;
    }

    /** "Word first-target" of every control request. */
    inline std::vector<std::string> requestLines (SimVarnelUnit& unit)
    {
        std::vector<std::string> lines;

        for (auto& m : controlRequests (unit))
            lines.push_back (m.word + " " + (m.segments.empty() ? std::string() : m.segments[0].target));

        return lines;
    }

    /** Where the line first occurs; lines.size() when it does not. */
    inline std::vector<std::string>::difference_type positionOf (const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find (lines.begin(), lines.end(), line) - lines.begin();
    }

    /** The unit paths written with UploadFile since the last clear, each once, in order. */
    inline std::vector<std::string> uploadedPaths (SimVarnelUnit& unit)
    {
        std::vector<std::string> paths;

        for (auto& m : controlRequests (unit))
            if (m.word == "UploadFile" && ! m.segments.empty())
            {
                const auto path = m.segments[0].target.substr (0, m.segments[0].target.rfind ('['));

                if (std::find (paths.begin(), paths.end(), path) == paths.end())
                    paths.push_back (path);
            }

        return paths;
    }

    /** A Varnel firmware package of given CPU bytes. */
    struct TestVarnelFirmware : XVarnelFirmware
    {
        void setBytes (const std::string& bytes) { data.replaceAll (bytes.data(), bytes.size()); }
    };
}
