/*
 * Reads, writes and edits the virtual adapter list. parseAdapterList checks each line with
 * parseAdapterLine and rejects repeated family and number pairs or repeated explicit handles. It
 * then gives every handleless adapter the lowest free handle, and formatAdapterList writes the
 * same line form back. Loading, adding and removing all go through one RecordFile built from the
 * list path and these two functions; edits run inside updateRecords.
 */
#include "platform/pcan/adapter_list.h"

#include <algorithm>
#include <string_view>

#include "platform/pcan/pcan.h"
#include "platform/pcan/registry_text.h"
#include "platform/pcan/state_records.h"
#include "platform/pcan/virtual_bus.h"

namespace pcan {
namespace {

bool sameAdapter(const VirtualAdapter& a, const std::string& family, uint8_t number)
{
    return a.family == family && a.number == number;
}

}  // namespace

uint8_t lowestFreeHandle(const std::vector<VirtualAdapter>& adapters, const std::string& family)
{
    // Example: a family holding handles 1 and 3 gets 2.
    for (uint8_t handle = 1; handle <= kMaxHardware; ++handle) {
        const bool taken = std::any_of(adapters.begin(), adapters.end(), [&](const VirtualAdapter& a) {
            return a.family == family && a.handle == handle;
        });
        if (!taken)
            return handle;
    }
    return 0;
}

namespace {

constexpr std::string_view kHandlePrefix = "handle=";

// One line of the list; a line without a handle field gets handle 0.
bool parseAdapterLine(const std::string& line, VirtualAdapter& adapter)
{
    std::vector<std::string> fields;
    unsigned long handle = 0;
    // A bus name never holds '=', so "handle=" in the third field tells the two forms apart.
    if (splitRecord(line, 5, fields) && fields[2].starts_with(kHandlePrefix)) {
        // An explicit handle must lie in 1..16. Erasing the field leaves the same four fields as a
        // line written without one.
        if (!parseNumber(fields[2].substr(kHandlePrefix.size()), kMaxHardware, handle) || handle == 0)
            return false;
        fields.erase(fields.begin() + 2);
    } else if (!splitRecord(line, 4, fields)) {
        return false;
    }
    unsigned long number = 0;
    if (!isFamily(fields[0]) || !parseNumber(fields[1], 255, number) || !vbus::isValidBusName(fields[2]) ||
        !isPrintableName(fields[3], kMaxAdapterNameLength))
        return false;
    adapter = {fields[0], static_cast<uint8_t>(number), fields[2], fields[3], static_cast<uint8_t>(handle)};
    return true;
}

}  // namespace

bool parseAdapterList(const std::string& text, std::vector<VirtualAdapter>& adapters, std::string* error)
{
    adapters.clear();
    const bool parsed = forEachRecordLine(text, [&](const std::string& line, int line_number) {
        VirtualAdapter adapter;
        std::string problem;
        if (!parseAdapterLine(line, adapter)) {
            problem = "is no valid adapter";
        } else if (std::any_of(adapters.begin(), adapters.end(), [&](const VirtualAdapter& a) {
                       return sameAdapter(a, adapter.family, adapter.number);
                   })) {
            problem = "repeats an adapter";
        } else if (adapter.handle != 0 && std::any_of(adapters.begin(), adapters.end(), [&](const VirtualAdapter& a) {
                       return a.family == adapter.family && a.handle == adapter.handle;
                   })) {
            problem = "repeats a handle";
        } else {
            adapters.push_back(adapter);
            return true;
        }
        if (error)
            *error = "line " + std::to_string(line_number) + " " + problem + ": " + line;
        return false;
    });
    if (!parsed)
        return false;
    // Handles are assigned only after every explicit one is known, in file order, and each
    // assignment is seen by the next. Lines A (no handle) and B handle=1 give A handle 2, and a
    // second handleless line gets 3. With all 16 taken, a line keeps 0.
    for (VirtualAdapter& a : adapters) {
        if (a.handle == 0)
            a.handle = lowestFreeHandle(adapters, a.family);
    }
    return true;
}

std::string formatAdapterList(const std::vector<VirtualAdapter>& adapters)
{
    std::string text = "# FAMILY NUMBER handle=HANDLE BUS NAME\n";
    for (const VirtualAdapter& a : adapters) {
        // A handle of 0 writes no field, so reading the text back assigns a handle again if one is
        // free.
        const std::string handle = a.handle != 0 ? std::string(kHandlePrefix) + std::to_string(a.handle) + " " : "";
        text += a.family + " " + std::to_string(a.number) + " " + handle + a.bus + " " + a.name + "\n";
    }
    return text;
}

namespace {

RecordFile<VirtualAdapter> adapterListFile()
{
    return {adapterListPath(), parseAdapterList, formatAdapterList};
}

}  // namespace

uint32_t loadAdapterList(std::vector<VirtualAdapter>& adapters, std::string* detail)
{
    return loadRecords(adapterListFile(), adapters, detail);
}

uint32_t addVirtualAdapter(const VirtualAdapter& adapter, std::string* detail)
{
    // Checked before the file is touched; the number needs no check, since every uint8_t value is
    // allowed.
    if (!isFamily(adapter.family))
        return CAN_ERR_ILLFAMILY;
    if (!isPrintableName(adapter.name, kMaxAdapterNameLength) || !vbus::isValidBusName(adapter.bus))
        return CAN_ERR_ILLNAME;
    return updateRecords<VirtualAdapter>(
        adapterListFile(),
        [&](std::vector<VirtualAdapter>& adapters) {
            for (const VirtualAdapter& a : adapters) {
                if (sameAdapter(a, adapter.family, adapter.number)) {
                    if (detail)
                        *detail = "an adapter " + a.family + " " + std::to_string(a.number) + " exists already";
                    return CAN_ERR_ILLPARAMVAL;
                }
            }
            VirtualAdapter added = adapter;
            // This is 0 when the family already holds all 16 handles; the adapter is then stored
            // without one.
            added.handle = lowestFreeHandle(adapters, adapter.family);
            adapters.push_back(added);
            return CAN_ERR_OK;
        },
        detail);
}

uint32_t removeVirtualAdapter(const std::string& family, uint8_t number, std::string* detail)
{
    return updateRecords<VirtualAdapter>(
        adapterListFile(),
        [&](std::vector<VirtualAdapter>& adapters) {
            const bool removed =
                std::erase_if(adapters, [&](const VirtualAdapter& a) { return sameAdapter(a, family, number); }) != 0;
            // The remaining adapters keep their handles.
            return removed ? CAN_ERR_OK : CAN_ERR_HWMISSING;
        },
        detail);
}

}  // namespace pcan
