/*
 * Tests sim::loadDescription on small XML device descriptions written to a temporary file. Each
 * test gets its own file from SetUp, and TearDown removes it. load() overwrites that file and
 * reads it into the fixture's description_, error_ and warnings_. The fixture never clears these
 * itself, so a test that loads more than once resets description_ by hand where it matters. The
 * tests cover parsed values, entries skipped with warnings, the tool's CAN identifiers and files
 * that cannot be read at all.
 */
#include "sim/description.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace {

class SimDescription : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkstemp rewrites the XXXXXX in place, so the pattern must be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/sim-description-XXXXXX";
        const int fd = ::mkstemp(pattern);
        // The descriptor is only needed to reserve a unique name; load() reopens the file by path.
        ASSERT_GE(fd, 0);
        ::close(fd);
        path_ = pattern;
    }
    void TearDown() override { std::remove(path_.c_str()); }

    bool load(const std::string& xml)
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // it before loadDescription reads the file.
        std::ofstream(path_) << xml;
        return sim::loadDescription(path_, description_, error_, warnings_);
    }

    std::string path_;
    sim::Description description_;
    std::string error_;
    std::vector<std::string> warnings_;
};

TEST_F(SimDescription, ReadsParametersTablesAndMessages)
{
    // The three parameters come from two places: two nested inside paramlistlistdesc, and one from
    // debugparamlist, which is read after them.
    ASSERT_TRUE(load(R"(<cfg>
  <header><componentlist><component visible="true">EV_LOG_RealTime</component></componentlist></header>
  <paramlistlist>
    <paramlistlistdesc><name>A</name><paramlist>
      <param><name>p</name><nr>0x1F</nr><type type="INT_DEZ"/><acl_mask mask="RW"/><valueHex>1f</valueHex></param>
      <param><name>q</name><nr> 32 </nr></param>
    </paramlist></paramlistlistdesc>
  </paramlistlist>
  <debugparamlist><param><name>d</name><nr>0x200</nr><acl_mask mask="W"/></param></debugparamlist>
  <tablelist>
    <tabledesc><name>t</name><address>@16</address><size>8</size><tabletype type="FLOAT"/></tabledesc>
  </tablelist>
  <canmsglist><canmsg><name>m</name><canid>0x180</canid><dlc>4</dlc><byteorder byteorder="BIG_ENDIAN"/>
    <signal><name>s</name><sigtype type="MDF_VALUE_FLOAT"/><startbit>0</startbit><nbits>32</nbits></signal>
  </canmsg></canmsglist>
</cfg>)"))
        << error_;
    EXPECT_TRUE(warnings_.empty());
    EXPECT_TRUE(description_.realtime_stamps);

    ASSERT_EQ(3u, description_.params.size());
    // The nr "0x1F" is read as hex, giving 31, and " 32 " is read as decimal despite its blanks.
    EXPECT_EQ(31, description_.params[0].number);
    EXPECT_EQ(sim::kAccessRead | sim::kAccessWrite, description_.params[0].access);
    EXPECT_TRUE(description_.params[0].is_signed);
    EXPECT_EQ(0x1Fu, description_.params[0].value);
    EXPECT_EQ(32, description_.params[1].number);
    EXPECT_EQ(sim::kAccessRead, description_.params[1].access);  // no acl_mask: read-only
    EXPECT_FALSE(description_.params[1].value);
    EXPECT_EQ(sim::kAccessWrite, description_.params[2].access);

    ASSERT_EQ(1u, description_.tables.size());
    EXPECT_TRUE(description_.tables[0].address.is_parameter);
    EXPECT_EQ(16u, description_.tables[0].address.value);
    // The FLOAT table type is expected to give element code 20.
    EXPECT_EQ(20, description_.tables[0].element_code);

    ASSERT_EQ(1u, description_.messages.size());
    const sim::CanMessageLayout& message = description_.messages[0];
    EXPECT_EQ(0x180, message.id);
    EXPECT_EQ(4, message.dlc);
    EXPECT_TRUE(message.big_endian);
    ASSERT_EQ(1u, message.signals.size());
    EXPECT_TRUE(message.signals[0].is_float);
    EXPECT_EQ(32u, message.signals[0].bit_count);
}

TEST_F(SimDescription, SkipsEntriesTheToolRejectsWithAWarningNamingTheLine)
{
    // Six warnings are expected: parameters 'far', 'mask' and 'type', the kept 'hex' entry, the
    // table at @70000 and the message with id 0x800.
    ASSERT_TRUE(load(R"(<cfg>
  <paramlist>
    <param><name>ok</name><nr>1</nr></param>
    <param><name>far</name><nr>65535</nr></param>
    <param><name>mask</name><nr>2</nr><acl_mask mask="X"/></param>
    <param><name>type</name><nr>3</nr><type type="DOUBLE"/></param>
    <param><name>hex</name><nr>4</nr><valueHex>zz</valueHex></param>
  </paramlist>
  <tablelist><tabledesc><name>t</name><address>@70000</address><size>1</size><tabletype type="CHAR"/></tabledesc></tablelist>
  <canmsglist><canmsg><name>m</name><canid>0x800</canid><dlc>8</dlc></canmsg></canmsglist>
</cfg>)"))
        << error_;
    ASSERT_EQ(2u, description_.params.size());  // "ok", and "hex" with the value 0
    EXPECT_EQ(4, description_.params[1].number);
    EXPECT_FALSE(description_.params[1].value);
    EXPECT_TRUE(description_.tables.empty());
    EXPECT_TRUE(description_.messages.empty());
    ASSERT_EQ(6u, warnings_.size());
    // 'far' sits on the fourth line of the XML text (cfg, paramlist, ok, far), so the first
    // warning must carry path_ followed by ":4:".
    EXPECT_NE(std::string::npos, warnings_[0].find(path_ + ":4:")) << warnings_[0];
    EXPECT_NE(std::string::npos, warnings_[0].find("'far'"));
}

TEST_F(SimDescription, ReadsTheIdentifiersOfCanconfigAsTheToolAppliesThem)
{
    const struct {
        const char* config;
        std::optional<uint16_t> rx;
        std::optional<uint16_t> tx;
    } cases[] = {
        {"<rxid>0x321</rxid><txid>0x320</txid>", 0x321, 0x320},
        {"<txid> 800 </txid>", std::nullopt, 800},
        // Later entries replace earlier ones; values outside 1..0x7FF do not count.
        {"<rxid>0x111</rxid><rxid>0x222</rxid><txid>0x7FF</txid><txid>0x800</txid>", 0x222, 0x7FF},
        {"<rxid>0</rxid><txid>junk</txid><txid>-1</txid>", std::nullopt, std::nullopt},
        // The text of an element includes the text of its children.
        {"<rxid><v>0x101</v></rxid><baudrate baudrate=\"500KBit\"/>", 0x101, std::nullopt},
    };
    // description_ is reset per case so identifiers left from one case cannot satisfy the next;
    // warnings_ keeps growing, which these checks ignore.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        description_ = {};
        ASSERT_TRUE(load(std::string("<cfg><header><canconfig>") + c.config + "</canconfig></header></cfg>")) << error_;
        EXPECT_EQ(c.rx, description_.tool_rx_id);
        EXPECT_EQ(c.tx, description_.tool_tx_id);
    }
    // Two canconfig sections apply in document order too.
    description_ = {};
    ASSERT_TRUE(
        load("<cfg><header><canconfig><rxid>0x201</rxid></canconfig>"
             "<canconfig><rxid>0x301</rxid></canconfig></header></cfg>"));
    EXPECT_EQ(0x301, description_.tool_rx_id);
}

TEST_F(SimDescription, FailsOnFilesThatAreNoXmlDocument)
{
    // An empty file, an unclosed element and plain text must each fail with an error that names
    // the file.
    for (const char* text : {"", "<cfg><param></cfg>", "just text"}) {
        EXPECT_FALSE(load(text)) << text;
        EXPECT_NE(std::string::npos, error_.find(path_)) << error_;
    }
    // Paths that are no readable file: a clear message, never a crash or a wait.
    const std::string fifo = path_ + ".fifo";
    // The three paths are a missing directory, a directory, and a FIFO that has no writer.
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    for (const std::string& path : {std::string("/nonexistent/device.xml"), std::string("/tmp"), fifo}) {
        EXPECT_FALSE(sim::loadDescription(path, description_, error_, warnings_)) << path;
        EXPECT_NE(std::string::npos, error_.find("cannot read the device description " + path)) << error_;
    }
    // TearDown only removes path_, so the FIFO is removed here.
    std::remove(fifo.c_str());
}

}  // namespace
