#include "platform/pcan/adapter_list.h"

#include <algorithm>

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

bool parseAdapterList(const std::string& text, std::vector<VirtualAdapter>& adapters, std::string* error)
{
    adapters.clear();
    return forEachRecordLine(text, [&](const std::string& line, int line_number) {
        std::vector<std::string> fields;
        unsigned long number = 0;
        VirtualAdapter adapter;
        const bool valid = splitRecord(line, 4, fields) && isFamily(fields[0]) && parseNumber(fields[1], 255, number) &&
                           vbus::isValidBusName(fields[2]) && isPrintableName(fields[3], kMaxAdapterNameLength);
        if (valid) {
            adapter = {fields[0], static_cast<uint8_t>(number), fields[2], fields[3]};
            const bool duplicate = std::any_of(adapters.begin(), adapters.end(), [&](const VirtualAdapter& a) {
                return sameAdapter(a, adapter.family, adapter.number);
            });
            if (!duplicate) {
                adapters.push_back(adapter);
                return true;
            }
        }
        if (error)
            *error = "line " + std::to_string(line_number) + " is no valid adapter: " + line;
        return false;
    });
}

std::string formatAdapterList(const std::vector<VirtualAdapter>& adapters)
{
    std::string text = "# FAMILY NUMBER BUS NAME\n";
    for (const VirtualAdapter& a : adapters)
        text += a.family + " " + std::to_string(a.number) + " " + a.bus + " " + a.name + "\n";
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
            adapters.push_back(adapter);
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
            return removed ? CAN_ERR_OK : CAN_ERR_HWMISSING;
        },
        detail);
}

}  // namespace pcan
