// Connecting when the process runs out of descriptors fails cleanly and
// leaves no descriptor open behind, at whatever step it fails (bus socket,
// watches, connection mark, the receive thread's epoll or wake-up descriptor).
// Each attempt runs in a child of its own, since the driver starts its
// receive thread only once per process.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/pcan/driver_fixture.h"

namespace {

int openDescriptors()
{
    int count = 0;
    DIR* listing = ::opendir("/proc/self/fd");
    while (const dirent* entry = ::readdir(listing))
        count += entry->d_name[0] != '.';
    ::closedir(listing);
    return count - 1;  // the listing's own
}

// Exit status 0: connected; 1: failed and closed everything; 2: failed and left descriptors open.
int connectWithFreeDescriptors(int free_descriptors)
{
    HCANCLIENT client = 0;
    if (CAN_RegisterClient("test", 0, &client) != CAN_ERR_OK)
        return 3;
    const int before = openDescriptors();
    const int lowest_free = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(lowest_free);
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    const rlimit original = limit;
    limit.rlim_cur = static_cast<rlim_t>(lowest_free + free_descriptors);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    HCANNET net = 0;
    const uint32_t result = CAN_ConnectToNet(client, "net", &net);
    ::setrlimit(RLIMIT_NOFILE, &original);
    if (result == CAN_ERR_OK)
        return 0;
    return openDescriptors() == before ? 1 : 2;
}

using Descriptors = DriverTest;

TEST_F(Descriptors, FailedConnectLeavesNoDescriptorOpen)
{
    addAdapter("pcan_usb", 1, "bus0");
    ASSERT_EQ(CAN_ERR_OK, CAN_RegisterNet(1, "net", 1, 0x14));
    bool connected = false;
    for (int free_descriptors = 0; free_descriptors < 16 && !connected; ++free_descriptors) {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(connectWithFreeDescriptors(free_descriptors));
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(2, WEXITSTATUS(status)) << "descriptors left open with " << free_descriptors << " free";
        EXPECT_NE(3, WEXITSTATUS(status));
        connected = WEXITSTATUS(status) == 0;
    }
    EXPECT_TRUE(connected) << "never connected: the test gives too few descriptors";
}

}  // namespace
