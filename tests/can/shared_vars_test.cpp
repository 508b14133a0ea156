// Shared variables and the receive queue as start-up and shutdown leave them.
#include <gtest/gtest.h>

#include "can/shared_vars.h"
#include "platform/canframe/can_records.h"

namespace {

// Gives every variable a different value, so that two accessors sharing one
// value would show.
void SetDistinctValues()
{
    int next = 1;
// DEDID_SHARED_VARIABLES expands this once per variable, so the variables get 1, 2, 3 and so on in
// list order.
#define SET_DISTINCT(type, name) Set##name(static_cast<type>(next++));
    DEDID_SHARED_VARIABLES(SET_DISTINCT)
#undef SET_DISTINCT
}

std::vector<int> AllValues()
{
    std::vector<int> values;
// The list is expanded in the same order as in SetDistinctValues, so index i of the result belongs
// to the variable that was given i + 1.
#define GET_VALUE(type, name) values.push_back(static_cast<int>(Get##name()));
    DEDID_SHARED_VARIABLES(GET_VALUE)
#undef GET_VALUE
    return values;
}

TEST(SharedVariables, EachAccessorPairHasItsOwnValue)
{
    CreateSharedVariables();
    SetDistinctValues();
    const std::vector<int> values = AllValues();
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(values[i], static_cast<int>(i + 1)) << "variable " << i;

    // Negative values check that these two accessors keep the sign and do not only hold small
    // positive numbers.
    Setasync_timer_ID(-7);
    EXPECT_EQ(Getasync_timer_ID(), -7);
    Setrx_active(-1);
    EXPECT_EQ(Getrx_active(), -1);
    DiscardSharedVariables();
}

TEST(SharedVariables, CreateAndDiscardLeaveEveryValueZero)
{
    // Values set before creation must not survive it: creation resets every variable to zero, and
    // so does discarding.
    SetDistinctValues();
    CreateSharedVariables();
    EXPECT_EQ(AllValues(), std::vector<int>(AllValues().size(), 0));
    SetDistinctValues();
    DiscardSharedVariables();
    EXPECT_EQ(AllValues(), std::vector<int>(AllValues().size(), 0));
    // Discarding also clears the receive queue handle.
    EXPECT_EQ(tsqHandle, nullptr);
}

TEST(SharedVariables, ReceiveQueueHoldsRecordsAndDropsTheOldestWhenFull)
{
    CreateSharedVariables();
    ASSERT_NE(tsqHandle, nullptr);
    EXPECT_EQ(tsqHandle->ItemSize(), sizeof(CanRxRecord));
    EXPECT_EQ(tsqHandle->Capacity(), 1024u);

    // 1025 records, one more than the capacity of 1024.
    std::vector<CanRxRecord> records(1025);
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].msg.id = static_cast<uint32_t>(i);
        records[i].ts.millis = static_cast<uint32_t>(1000 + i);
    }
    // The write accepts 1024 records and drops the oldest one (id 0). The first read therefore
    // gives id 1 and timestamp 1000 + 1 = 1001.
    EXPECT_EQ(tsqHandle->Write(records.data(), records.size(), 0), 1024u);

    CanRxRecord first;
    ASSERT_EQ(tsqHandle->Read(&first, 1, 0), 1u);
    const uint32_t id = first.msg.id;  // packed fields: copied before comparing
    const uint32_t millis = first.ts.millis;
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(millis, 1001u);
    DiscardSharedVariables();
}

}  // namespace
