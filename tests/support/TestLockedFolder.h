#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

/** Folders that refuse what is written in them, as a user's folders do: a folder without write
    permission, and in a test's child process a disk of its own that is full or read-only. */
namespace TestLockedFolder
{
    namespace Detail
    {
        /** Sets or clears the file system's "immutable" flag of a folder; false where the file
            system or the process's rights do not allow it. */
        inline bool setImmutable (const juce::File& folder, bool on)
        {
            const int descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

            if (descriptor < 0)
                return false;

            int flags = 0;
            bool done = ::ioctl (descriptor, FS_IOC_GETFLAGS, &flags) == 0;

            if (done)
            {
                flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
                done = ::ioctl (descriptor, FS_IOC_SETFLAGS, &flags) == 0;
            }

            ::close (descriptor);
            return done;
        }
    }

    /** While it lives, no file can be made in the folder: it has no write permission, and for a
        process that permissions do not stop (root), it is immutable where the file system
        allows that. locked() tells whether a file can really not be made there. */
    class Locked
    {
    public:
        explicit Locked (const juce::File& f) : folder (f)
        {
            ::chmod (folder.getFullPathName().toRawUTF8(), 0555);

            if (::geteuid() == 0)
                immutable = Detail::setImmutable (folder, true);

            const auto probe = folder.getChildFile (".probe");
            const int made = ::open (probe.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0600);

            if (made >= 0)
            {
                ::close (made);
                ::unlink (probe.getFullPathName().toRawUTF8());
            }

            locked_ = made < 0;
        }

        ~Locked() { unlock(); }

        void unlock()
        {
            if (immutable)
                Detail::setImmutable (folder, false);

            immutable = false;
            ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
        }

        bool locked() const noexcept { return locked_; }

    private:
        juce::File folder;
        bool immutable = false;
        bool locked_ = false;
    };

    /** In a test's child process: a mount namespace of the process's own, so that disks mounted
        in it are seen by this process only and go with it. Empty when that worked, else why not. */
    inline std::string enterPrivateMounts()
    {
        if (::unshare (CLONE_NEWNS) != 0)
            return std::string ("no mount namespace of its own: ") + std::strerror (errno);

        if (::mount ("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string ("mounts not made private: ") + std::strerror (errno);

        return {};
    }

    /** A memory disk of the given size on the folder (after enterPrivateMounts), read-only when
        asked, holding what the function writes in it first. Empty when that worked, else why not. */
    inline std::string mountDisk (const juce::File& folder, size_t bytes, bool readOnly,
                                  const std::function<void()>& fill = {})
    {
        const auto options = "size=" + std::to_string (bytes) + ",mode=0755";

        if (! folder.createDirectory() || ::mount ("zudazev-test", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, options.c_str()) != 0)
            return std::string ("no memory disk: ") + std::strerror (errno);

        if (fill)
            fill();

        if (readOnly && ::mount ("zudazev-test", folder.getFullPathName().toRawUTF8(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return std::string ("the memory disk stays writable: ") + std::strerror (errno);

        return {};
    }
}
