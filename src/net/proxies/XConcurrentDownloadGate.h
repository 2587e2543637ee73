#pragma once

#include "net/proxies/QueltoDeviceProxy.h"

#include <juce_core/juce_core.h>

#include <mutex>

/** Admits at most C_maxRunning design downloads of one family at once; a download that finds
    the gate full polls every 20 ms until a place is free. The family's lock and its count of
    running downloads are the family class's own; the gate is their only writer. */
class XConcurrentDownloadGate
{
public:
    static constexpr int C_maxRunning = 50;
    static constexpr int C_pollMs = 20;

    XConcurrentDownloadGate (std::recursive_mutex& deviceLoadingLock, int& concurrentProcessing)
        : lock (deviceLoadingLock), running (concurrentProcessing)
    {
    }

    /** Waits for a place and takes it (the 20 ms pause follows the successful try too). */
    void XstartConcurrentProcessing()
    {
        for (;;)
        {
            bool admitted = false;

            {
                const std::lock_guard<std::recursive_mutex> guard (lock);

                if (running < C_maxRunning)
                {
                    ++running;
                    admitted = true;
                }
            }

            juce::Thread::sleep (C_pollMs);

            if (admitted)
                return;
        }
    }

    void XreleaseConcurrentProcessing()
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);

        if (running > 0)
            --running;
    }

    int XgetRunning() const
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        return running;
    }

    /** Holds a place for one scope. */
    struct XScope
    {
        explicit XScope (XConcurrentDownloadGate& g) : gate (g) { gate.XstartConcurrentProcessing(); }
        ~XScope() { gate.XreleaseConcurrentProcessing(); }
        XConcurrentDownloadGate& gate;
    };

    /** Runs a design download once admitted; its result sets or clears the unit's
        download-failed bit ("f"). */
    template <typename Download>
    bool XrunDownload (XDeviceProxy& proxy, Download&& download)
    {
        bool result = false;

        {
            const XScope admitted (*this);
            result = download();
        }

        proxy.XupdateDeviceIDLocalStatusFlag (QUELTO_LOCAL_STATUS_DOWNLOAD_FAILED, ! result);
        return result;
    }

private:
    std::recursive_mutex& lock;
    int& running;
};
