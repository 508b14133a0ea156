// ValueDump SrcXmlFile DstXmlFile CanNet [TxID RxID]
#include <memory>

#include "valuedump/key_prompt.h"
#include "valuedump/paramlist_log.h"
#include "valuedump/tarvo_pcan.h"
#include "valuedump/value_dump.h"

int main(int argc, char** argv)
{
    // Level 1 logs errors only.
    LogSetLevel(1);
    LogOpen(LogPathBesideExecutable());

    ValueDumpServices services;
    // ValueDumpMain gets its CAN object from this factory, not by constructing CTarvoPCan itself.
    services.create_can = [] { return std::make_unique<CTarvoPCan>(); };
    services.clock = SystemDumpClock();
    services.local_time = LocalTimeNow;
    const int result = ValueDumpMain(argc, argv, services);

    // Only a failed run waits for a key, so a successful run ends at once. The log stays open
    // through the prompt.
    if (result != kDumpOk) {
        WaitForKeyWhenInteractive();
    }
    LogClose();
    return result;
}
