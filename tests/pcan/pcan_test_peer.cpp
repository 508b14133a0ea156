// A second driver process for the cross-process tests.
//   pcan_test_peer echo NET COUNT     connect, print "ready", answer COUNT data
//                                     frames with identifier + 1, then exit
//   pcan_test_peer hold NET           connect, print "ready", stay until stdin closes
//   pcan_test_peer register PREFIX N  register nets PREFIX0..PREFIXn-1 on adapter 1,
//                                     each at the lowest free number, racing others
// Exit status 0 on success, 1 on a driver error, 2 on bad arguments, 3 on time-out.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/pcan/pcan.h"

namespace {

int fail(const char* what, uint32_t code)
{
    char text[256];
    CAN_GetErrText(code, text);
    std::fprintf(stderr, "peer: %s: %s\n", what, text);
    return 1;
}

int connect(const char* net_name, HCANCLIENT& client, HCANNET& net)
{
    if (const uint32_t r = CAN_RegisterClient("peer", 0, &client))
        return fail("register client", r);
    if (const uint32_t r = CAN_ConnectToNet(client, net_name, &net))
        return fail("connect", r);
    if (const uint32_t r = CAN_RegisterMsg(client, net, nullptr, nullptr))
        return fail("open filter", r);
    std::printf("ready\n");
    std::fflush(stdout);
    return 0;
}

int echo(const char* net_name, int count)
{
    HCANCLIENT client = 0;
    HCANNET net = 0;
    if (const int r = connect(net_name, client, net))
        return r;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int answered = 0; answered < count;) {
        if (std::chrono::steady_clock::now() > deadline)
            return 3;
        CanMsg msg;
        if (CAN_Read(client, &msg, nullptr, nullptr) != CAN_ERR_OK) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (msg.msgtype != CAN_MSGTYPE_STANDARD)
            continue;
        msg.id += 1;
        if (const uint32_t r = CAN_Write(client, net, &msg, nullptr))
            return fail("write", r);
        ++answered;
    }
    CAN_RemoveClient(client);
    return 0;
}

int hold(const char* net_name)
{
    HCANCLIENT client = 0;
    HCANNET net = 0;
    if (const int r = connect(net_name, client, net))
        return r;
    char buffer[64];
    while (::read(0, buffer, sizeof(buffer)) > 0) {}
    return 0;
}

int registerNets(const std::string& prefix, int count)
{
    CAN_SetDeviceName("pcan_usb");
    for (int i = 0; i < count; ++i) {
        const std::string name = prefix + std::to_string(i);
        uint32_t result = CAN_ERR_NETEXISTS;
        for (HCANNET net = 1; net <= 32 && result == CAN_ERR_NETEXISTS; ++net) {
            char existing[20];
            if (CAN_GetNetParam(net, CAN_PARAM_NAME, existing, sizeof(existing)) == CAN_ERR_NONET)
                result = CAN_RegisterNet(net, name.c_str(), 1, 0x001C);  // another process may be quicker
        }
        if (result != CAN_ERR_OK)
            return fail(name.c_str(), result);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "echo" && argc == 4)
        return echo(argv[2], std::atoi(argv[3]));
    if (command == "hold" && argc == 3)
        return hold(argv[2]);
    if (command == "register" && argc == 4)
        return registerNets(argv[2], std::atoi(argv[3]));
    std::fprintf(stderr, "usage: pcan_test_peer echo NET COUNT | hold NET | register PREFIX COUNT\n");
    return 2;
}
