/*
 * Drives one ValueDump run: ValueDumpMain checks the argument count and fills ValueDumpArgs, and
 * ValueDumpFlow loads the description, opens the CAN net, reads the parameters and saves the
 * result. A RunRecord holds the CAN object and the request and answer frames for the whole run,
 * and closes the CAN object, if one was created, when the flow returns. ReadParam fills the
 * request frame, waits for the answer and writes the device's value into the DumpParam in place.
 * Saving follows the reads even after a failed read, so the values read up to then are kept.
 */
#include "valuedump/value_dump.h"

#include <algorithm>
#include <vector>

#include "param/param_protocol.h"
#include "valuedump/answer_wait.h"
#include "valuedump/number_text.h"
#include "valuedump/output_path.h"
#include "valuedump/param_status.h"
#include "valuedump/paramlist_log.h"
#include "valuedump/xml_document_wrapper.h"

namespace {

constexpr int kVersionMajor = 0;
constexpr int kVersionMinor = 4;
constexpr int kVersionPatch = 0;

// The protocol's identifier pair, registered before the pair of the command
// line.
constexpr uint16_t kProtocolTxId = 0x6C2;
constexpr uint16_t kProtocolRxId = 0x6C3;

// Printed when argc is neither 4 nor 6; the run then ends with kDumpUsageOrLoadFailed.
constexpr const char* kUsage =
    "Usage: ValueDump [SrcXmlFile DstXmlFile CanNet TxID RxID]\n\n"
    "Params:\n"
    "SrcXmlFile     :   path to a XML-File.\n"
    "DstXmlFile     :   path to save the XML-File.\n"
    "CanNet         :   DEDID PCAN net name.\n"
    "TxID           :   DEDID TxID 0x400.\n"
    "RxID           :   DEDID RxID 0x401.\n";

// The CAN object of a run, closed before it is deleted.
struct RunRecord {
    std::unique_ptr<CTarvoCan> can;
    // The frames start on the protocol pair; ValueDumpFlow replaces both identifiers after
    // OpenCan, and ReadParam sets the request length from each encoded frame.
    CanFrame request{kProtocolTxId, 8, {}, 0};
    CanFrame answer{kProtocolRxId, 0, {}, 0};

    ~RunRecord()
    {
        if (can) {
            can->Close();
        }
    }
};

bool OpenCan(RunRecord& run, const std::string& net, const ValueDumpServices& services)
{
    // When create_can returns null, Open and RegisterFilter are skipped and ValueDumpFlow logs
    // "first OpenCan" instead of a driver text.
    run.can = services.create_can();
    // The filter takes the identifiers the frames start with, so the protocol pair 0x6C2..0x6C3 is
    // registered here, before the command line pair.
    return run.can && run.can->Open(net.c_str(), 0) == 0 &&
           run.can->RegisterFilter(run.request.identifier, run.answer.identifier) == 0;
}

// Sends the read request for `number` (carrying the stored value) and waits
// for the answer; on success the stored value is the device's.
unsigned ReadParam(RunRecord& run, uint16_t number, uint32_t& value, const DumpClock& clock)
{
    CanFrame& request = run.request;
    // The stored value travels in the request, so for a parameter not yet read it is the value
    // loaded from valueHex.
    const ProtocolFrame bytes = EncodeParamRequest({ParamCommand::ReadParameter, 0, number, value});
    request.length = static_cast<uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), request.data);
    if (run.can->Write(&request) != 0) {
        return kParamError;
    }
    const unsigned status = WaitParamAnswer(*run.can, request, run.answer.identifier, clock, run.answer);
    if (status == kParamOk) {
        // After a failed read the stored value stays as it was, and that is what gets written back
        // to valueHex.
        value = ParamAnswerValue(run.answer);
    }
    return status;
}

// Reads every parameter with access "RW" or "R" until one fails with
// "error". Returns kDumpOk or kDumpParamFailed; `response` is the text of
// the last failure.
int ReadAllParams(RunRecord& run, std::vector<DumpList>& lists, const ValueDumpServices& services,
                  std::string& response)
{
    std::FILE* out = services.console;
    int result = kDumpOk;
    for (DumpList& list : lists) {
        // For a list of 12 parameters this prints " -  12 / name ", then one dot per parameter,
        // skipped ones included, flushed so the progress shows at once.
        std::fprintf(out, "\n - %3d / %s ", static_cast<int>(list.params.size()), list.name.c_str());
        for (DumpParam& param : list.params) {
            std::fputc('.', out);
            std::fflush(out);
            // Skipped parameters keep an empty status, so their value element is written as
            // "error".
            if (param.access != "RW" && param.access != "R") {
                continue;
            }
            const uint16_t number = ParseParamNumber(param.number);
            const unsigned status = ReadParam(run, number, param.value, services.clock);
            param.status = ParamStatusText(status);
            if (status == kParamOk) {
                continue;
            }
            result = kDumpParamFailed;
            LOG_ERROR("Param %04X / ulData %08X / %s", number, param.value, param.status.c_str());
            // Each failure overwrites the response, so it names the last one; the result stays
            // kDumpParamFailed even when later reads succeed.
            response = param.status;
            if (ParamStatusAbortsRun(status)) {
                return result;
            }
        }
    }
    return result;
}

// "ERROR" on the console, then the reason there and in the log.
void ReportFailure(std::FILE* out, const std::string& reason)
{
    LOG_ERROR("%s\n", reason.c_str());
    std::fprintf(out, "ERROR\n%s\n", reason.c_str());
}

}  // namespace

int ValueDumpFlow(const ValueDumpArgs& args, const ValueDumpServices& services)
{
    std::FILE* out = services.console;
    CXmlDocumentWrapper document;
    RunRecord run;

    std::fprintf(out, "LoadXML %s ... ", args.source.c_str());
    if (const Result<> loaded = document.LoadXML(args.source); !loaded) {
        LOG_ERROR("LoadXML Error\n");
        ReportFailure(out, loaded.error());
        return kDumpUsageOrLoadFailed;
    }
    document.Parse();  // reports success for every loaded document
    std::fprintf(out, "OK\n");

    std::fprintf(out, "OpenCan %s ...", args.net.c_str());
    std::fflush(out);
    if (!OpenCan(run, args.net, services)) {
        // run.can is null only when create_can returned none; otherwise the driver text explains
        // the failing Open or RegisterFilter.
        LOG_ERROR("Error: : %s\n", run.can ? run.can->GetErrorText() : "first OpenCan");
        std::fprintf(out, "ERROR\n");
        return kDumpOpenCanFailed;
    }
    std::fprintf(out, "OK\n");

    // From here on requests go out on TxID and answers are awaited on RxID; with argc 4 these are
    // 0x400 and 0x401.
    run.request.identifier = static_cast<uint16_t>(args.tx_id);
    run.answer.identifier = static_cast<uint16_t>(args.rx_id);
    // A range runs from the lower identifier up, whichever of the two it is.
    run.can->RegisterFilter(std::min(args.tx_id, args.rx_id), std::max(args.tx_id, args.rx_id));
    std::fprintf(out, "GetParam: 0x%x<->0x%x ", args.tx_id, args.rx_id);

    std::string response = "OK";
    int result = ReadAllParams(run, document.Lists(), services, response);
    std::fprintf(out, "\n\nPARAM Response : %s\n", response.c_str());

    const std::string output_path = TimestampedOutputPath(args.destination, services.local_time());
    std::fprintf(out, "\n\nSaveXML %s ... ", output_path.c_str());
    // Saving runs after failed reads too; a failed save replaces any earlier result with
    // kDumpSaveFailed.
    if (const Result<> saved = document.SaveXML(output_path); saved) {
        std::fprintf(out, "OK\n");
    } else {
        result = kDumpSaveFailed;
        LOG_ERROR("SaveXML Error\n");
        ReportFailure(out, saved.error());
    }
    // Only the model is dropped here; the CAN object is closed afterwards, when run leaves scope
    // on return.
    document.Release();
    return result;
}

int ValueDumpMain(int argc, const char* const* argv, const ValueDumpServices& services)
{
    LOG_INFO("RUN");
    std::fprintf(services.console, "\nValueDump %02d.%02d.%02d\n\n", kVersionMajor, kVersionMinor, kVersionPatch);

    int result = kDumpUsageOrLoadFailed;
    // argc 4 gives source, destination and net with the default identifiers; argc 6 adds TxID and
    // RxID.
    if (argc == 4 || argc == 6) {
        ValueDumpArgs args{argv[1], argv[2], argv[3]};
        if (argc == 6) {
            args.tx_id = ParseCanIdArgument(argv[4]);
            args.rx_id = ParseCanIdArgument(argv[5]);
        }
        result = ValueDumpFlow(args, services);
    } else {
        std::fprintf(services.console, "%s\n", kUsage);
    }

    LOG_INFO("STOP");
    std::fflush(services.console);
    return result;
}
