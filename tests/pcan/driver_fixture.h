#pragma once
// A private driver state for each test: DEDID_PCAN_DIR and an empty sysfs
// tree, so no test sees another's nets or this machine's interfaces. Clients
// left by a test are removed afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/pcan/adapter_list.h"
#include "platform/pcan/pcan.h"
#include "tests/support/remove_tree.h"

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pcan-test-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        std::filesystem::create_directory(dir_ + "/sys");
        ::setenv("DEDID_PCAN_DIR", dir_.c_str(), 1);
        ::setenv("DEDID_SYSFS_ROOT", (dir_ + "/sys").c_str(), 1);
        CAN_SetDeviceName("pcan_usb");
    }
    void TearDown() override
    {
        for (int client = 1; client <= 255; ++client)
            CAN_RemoveClient(static_cast<HCANCLIENT>(client));
        ::unsetenv("DEDID_PCAN_DIR");
        ::unsetenv("DEDID_SYSFS_ROOT");
        RemoveTree(dir_);
    }

    void addAdapter(const std::string& family, uint8_t number, const std::string& bus,
                    const std::string& name = "adapter")
    {
        std::string detail;
        ASSERT_EQ(CAN_ERR_OK, pcan::addVirtualAdapter({family, number, bus, name}, &detail)) << detail;
    }

    // A client connected to the net, with every identifier open.
    HCANCLIENT connect(const char* net_name, HCANNET* net_out = nullptr)
    {
        HCANCLIENT client = 0;
        HCANNET net = 0;
        EXPECT_EQ(CAN_ERR_OK, CAN_RegisterClient("test", 0, &client));
        EXPECT_EQ(CAN_ERR_OK, CAN_ConnectToNet(client, net_name, &net));
        EXPECT_EQ(CAN_ERR_OK, CAN_RegisterMsg(client, net, nullptr, nullptr));
        if (net_out)
            *net_out = net;
        return client;
    }

    // A client set up as the program does: connected to the net, exact filter
    // with the one identifier id, self reception.
    HCANCLIENT connectLikeTheProgram(const char* net_name, uint32_t id, HCANNET& net)
    {
        HCANCLIENT client = 0;
        EXPECT_EQ(CAN_ERR_OK, CAN_RegisterClient("DEDID", 0, &client));
        EXPECT_EQ(CAN_ERR_OK, CAN_ConnectToNet(client, net_name, &net));
        EXPECT_EQ(CAN_ERR_OK, CAN_SetClientParam(client, CAN_PARAM_EXACT_FILTER, 1));
        const CanMsg range = frame(id);
        EXPECT_EQ(CAN_ERR_OK, CAN_RegisterMsg(client, net, &range, &range));
        EXPECT_EQ(CAN_ERR_OK, CAN_SetClientParam(client, CAN_PARAM_SELF_RECEIVE, 1));
        return client;
    }

    // Reads until count frames arrived or five seconds passed.
    static std::vector<CanMsg> readFrames(HCANCLIENT client, size_t count, std::vector<CanTimestamp>* times = nullptr)
    {
        std::vector<CanMsg> frames;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (frames.size() < count && std::chrono::steady_clock::now() < deadline) {
            CanMsg msg;
            CanTimestamp time;
            const uint32_t result = CAN_Read(client, &msg, nullptr, &time);
            if (result == CAN_ERR_OK) {
                frames.push_back(msg);
                if (times)
                    times->push_back(time);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        return frames;
    }

    // What the client reads before a marker frame that send_marker puts on the
    // bus after the frames under test: the bus keeps order, so a frame that has
    // not come before the marker is not coming. The marker (identifier
    // marker_id, data "MARK") must pass the client's filter; when it has not
    // arrived within five seconds the test fails.
    static std::vector<CanMsg> drain(HCANCLIENT client, uint32_t marker_id,
                                     const std::function<void(const CanMsg&)>& send_marker)
    {
        const CanMsg marker = frame(marker_id, {'M', 'A', 'R', 'K'});
        send_marker(marker);
        std::vector<CanMsg> frames;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            CanMsg msg;
            if (CAN_Read(client, &msg, nullptr, nullptr) != CAN_ERR_OK) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            const bool is_marker = msg.msgtype == marker.msgtype && msg.id == marker.id && msg.len == marker.len &&
                                   std::equal(marker.data, marker.data + marker.len, msg.data);
            if (is_marker)
                return frames;
            frames.push_back(msg);
        }
        ADD_FAILURE() << "the marker frame " << std::hex << marker_id << " did not arrive within five seconds";
        return frames;
    }

    static CanMsg frame(uint32_t id, std::initializer_list<uint8_t> bytes = {1, 2})
    {
        CanMsg msg;
        msg.id = id;
        msg.len = static_cast<uint8_t>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), msg.data);
        return msg;
    }

    std::string dir_;
};
