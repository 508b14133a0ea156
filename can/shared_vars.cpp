/*
 * Defines the shared variables with one list macro, which expands three times. The first expansion
 * builds a struct of ThreadSafeVar members, the second resets each member to its value-initialised
 * type, and the third defines the Set/Get accessor pairs. A new list entry therefore gets storage,
 * reset and accessors together. tsqHandle owns the receive queue, which is created and destroyed
 * together with the variables.
 */
#include "can/shared_vars.h"

#include "platform/canframe/can_records.h"
#include "platform/thread_safe_var.h"

std::unique_ptr<ThreadSafeQueue> tsqHandle;

namespace {

struct SharedVariables {
#define DEDID_SHARED_MEMBER(type, name) ThreadSafeVar<type> name;
    DEDID_SHARED_VARIABLES(DEDID_SHARED_MEMBER)
#undef DEDID_SHARED_MEMBER
};

SharedVariables shared;

void ResetSharedVariables()
{
// type{} is zero for each of the integer types in the list.
#define DEDID_RESET_SHARED(type, name) shared.name.Set(type{});
    DEDID_SHARED_VARIABLES(DEDID_RESET_SHARED)
#undef DEDID_RESET_SHARED
}

}  // namespace

#define DEDID_DEFINE_SHARED_ACCESSORS(type, name) \
    void Set##name(type value)                    \
    {                                             \
        shared.name.Set(value);                   \
    }                                             \
    type Get##name()                              \
    {                                             \
        return shared.name.Get();                 \
    }
DEDID_SHARED_VARIABLES(DEDID_DEFINE_SHARED_ACCESSORS)
#undef DEDID_DEFINE_SHARED_ACCESSORS

void CreateSharedVariables()
{
    ResetSharedVariables();
    tsqHandle =
        std::make_unique<ThreadSafeQueue>(sizeof(CanRxRecord), kReceiveQueueStartItems, QueueWhenFull::discard_oldest);
}

void DiscardSharedVariables()
{
    // The queue is released before the variables are reset.
    tsqHandle.reset();
    ResetSharedVariables();
}
