// The SocketCAN back end's parts that run without kernel CAN support: frame
// and error-frame mapping, and sysfs parsing on a fixture tree. (The kernel's
// error macros clash with the driver's result codes, so pcan.h stays out.)
#include <gtest/gtest.h>
#include <linux/can/error.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/pcan/socketcan_frames.h"
#include "platform/pcan/socketcan_sysfs.h"

namespace {

// Builds a kernel error frame: the error flag plus class bits in the id, the controller detail in
// data[1] as linux/can/error.h lays it out, and the error frame length. Zero-initialising leaves
// every other byte 0.
can_frame errorFrame(uint32_t classes, uint8_t controller)
{
    can_frame frame{};
    frame.can_id = CAN_ERR_FLAG | classes;
    frame.len = CAN_ERR_DLC;
    frame.data[1] = controller;
    return frame;
}

TEST(SocketCanMapping, ErrorFramesBecomeStatusBytes)
{
    struct Case {
        can_frame frame;
        int status;  // -1: no status event
    };
    // Controller conditions map to distinct status bits, and bus-off together with passive gives
    // both bits (0x10 | 0x08 = 0x18). Restart and return to error active give 0. A protocol or
    // acknowledge error produces no status event.
    const Case cases[] = {
        {errorFrame(CAN_ERR_CRTL, CAN_ERR_CRTL_RX_OVERFLOW), 0x02},
        {errorFrame(CAN_ERR_CRTL, CAN_ERR_CRTL_TX_WARNING), 0x04},
        {errorFrame(CAN_ERR_CRTL, CAN_ERR_CRTL_RX_PASSIVE), 0x08},
        {errorFrame(CAN_ERR_BUSOFF, 0), 0x10},
        {errorFrame(CAN_ERR_BUSOFF | CAN_ERR_CRTL, CAN_ERR_CRTL_TX_PASSIVE), 0x18},
        {errorFrame(CAN_ERR_RESTARTED, 0), 0x00},
        {errorFrame(CAN_ERR_CRTL, CAN_ERR_CRTL_ACTIVE), 0x00},
        {errorFrame(CAN_ERR_PROT | CAN_ERR_ACK, 0), -1},
    };
    for (const Case& c : cases) {
        const auto frame = pcan::fromKernelFrame(c.frame);
        if (c.status < 0) {
            EXPECT_FALSE(frame) << std::hex << c.frame.can_id;
            continue;
        }
        ASSERT_TRUE(frame) << std::hex << c.frame.can_id;
        EXPECT_EQ(vbus::kErrorFlag, frame->id);
        EXPECT_EQ(c.status, frame->data[3]) << std::hex << c.frame.can_id;
    }
}

TEST(SocketCanMapping, DataFramesKeepIdentifierFlagsAndData)
{
    vbus::Frame frame;
    // The driver's extended flag must become CAN_EFF_FLAG on the kernel side and come back
    // unchanged.
    frame.id = 0x1ABCDEF | vbus::kExtendedFlag;
    frame.len = 3;
    frame.data[2] = 0x77;
    const can_frame kernel = pcan::toKernelFrame(frame);
    EXPECT_EQ(CAN_EFF_FLAG | 0x1ABCDEFu, kernel.can_id);
    const auto back = pcan::fromKernelFrame(kernel);
    ASSERT_TRUE(back);
    EXPECT_EQ(frame.id, back->id);
    EXPECT_EQ(3, back->len);
    EXPECT_EQ(0x77, back->data[2]);
    can_frame too_long = kernel;
    // A length of 9 exceeds a classic CAN frame, so no frame is produced.
    too_long.len = 9;
    EXPECT_FALSE(pcan::fromKernelFrame(too_long));
}

class SysfsTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/sysfs-test-XXXXXX";
        // mkdtemp replaces the Xs in the pattern and returns that same buffer, which root_ copies
        // into a string.
        root_ = ::mkdtemp(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    // An interface whose device lives at device_path (relative to the root; empty: no device).
    void addInterface(const std::string& name, const std::string& type, const std::string& device_path,
                      const std::string& number_file = "", const std::string& number = "")
    {
        namespace fs = std::filesystem;
        const fs::path dir = fs::path(root_) / "class/net" / name;
        fs::create_directories(dir);
        std::ofstream(dir / "type") << type << "\n";
        if (!number_file.empty())
            std::ofstream(dir / number_file) << number << "\n";
        if (!device_path.empty()) {
            fs::create_directories(fs::path(root_) / device_path);
            // As in sysfs, "device" is a symlink to the device folder; the family is judged from
            // the path that link points to.
            fs::create_directory_symlink(fs::path(root_) / device_path, dir / "device");
        }
    }
    std::string root_;
};

TEST_F(SysfsTree, FindsCanInterfacesWithFamilyAndNumber)
{
    // The path contains usb1, so this is a USB device even though it sits under a PCI root. Its
    // number comes from dev_port.
    addInterface("can1", "280", "devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0", "dev_port", "2");
    // This device sits under PCI alone; its number comes from dev_id, written in hex, so 0x1 gives
    // 1.
    addInterface("can0", "280", "devices/pci0000:00/0000:00:1c.0/0000:03:00.0", "dev_id", "0x1");
    addInterface("vcan0", "280", "");
    // Type 1 is not CAN, so eth0 is left out, and three interfaces remain.
    addInterface("eth0", "1", "devices/pci0000:00/0000:00:19.0");
    const auto found = pcan::findCanInterfaces(root_);
    ASSERT_EQ(3u, found.size());
    // Results come back sorted by name: can0 first although it was added after can1, and vcan0
    // last.
    EXPECT_EQ("can0", found[0].name);
    EXPECT_EQ("pcan_pci", found[0].family);
    EXPECT_EQ(1, found[0].number);
    EXPECT_EQ("can1", found[1].name);
    EXPECT_EQ("pcan_usb", found[1].family) << "a USB adapter behind a PCI host controller is USB";
    EXPECT_EQ(2, found[1].number);
    EXPECT_EQ("pcan_usb", found[2].family) << "no device: counted as USB";
    EXPECT_EQ(0, found[2].number);
    // A root that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(pcan::findCanInterfaces(root_ + "/missing").empty());
}

}  // namespace
