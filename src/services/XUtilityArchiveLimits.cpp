#include "services/XUtility.h"

#include "services/XSystemSetting.h"

// Apart from the archive readers, so that they stand without the settings (the fuzz targets
// give them limits of their own).
juce::int64 XUtility::XgetArchiveLimit (XArchiveKind kind)
{
    const auto index = juce::jlimit (0, XSystemSetting::C_archiveKindCount - 1, (int) kind);
    const auto megabytes = XSystemSetting::C_Singleton.archiveLimitMB[index].load (std::memory_order_relaxed);
    return (juce::int64) (megabytes > 0 ? megabytes : XSystemSetting::C_defaultArchiveLimitMB[index]) << 20;
}
