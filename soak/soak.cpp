#include "soak/soak.h"

#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "about/Boiteapropos.h"
#include "forms/application.h"
#include "forms/headless/headless_backend.h"
#include "testkit/simulated_machine.h"
#include "text/text.h"
#include "wizard/Tformmj.h"
#include "wizard/text_catalogue.h"

namespace kst_soak {

namespace {

constexpr int kDevicePort = kst_test::SimulatedMachine::kAdapterCom;
constexpr std::uint32_t kUpdateLimitMs = 10 * 60 * 1000;  // far beyond any update

// One bench per run: the wizard on virtual time, a device behind the maker's
// adapter on COM4. The forms can be destroyed before the serial ports, to
// see what they leave open.
struct Bench : kst_test::SimulatedMachine {
  forms::HeadlessBackend backend{clock};
  std::optional<forms::Application> app;

  Bench() {
    ListAdapter();
    app.emplace(backend);
    backend.SetDialogHandler([](const forms::DialogRequest& request) {
      return request.buttons == forms::MsgDlgButtons::Ok ? forms::ModalResult::Ok
                                                         : forms::ModalResult::Yes;
    });
  }

  TFormMj& Start() {
    app->CreateForm(FormMj, services);
    app->CreateForm(FormAPropos, services.system);
    FormMj->Show();
    return *FormMj;
  }

  // From the port step (5) or the launch step (6) to the power-on wait.
  bool Launch(TFormMj& form) {
    while (form.Step < step::kPowerOn) {
      if (!backend.Click(form.ButtonSuivant)) return false;
    }
    return form.Step == step::kPowerOn;
  }

  bool Finished(const TFormMj& form, std::size_t dialogs_before) const {
    return backend.Dialogs().size() > dialogs_before ||
           (form.Step == step::kResult && !form.TimerGestionSerie.Enabled());
  }

  // Runs until the attempt ends: a new dialog answered, or the last step reached.
  bool RunAttempt(const TFormMj& form, std::size_t dialogs_before) {
    return backend.RunUntil([&] { return Finished(form, dialogs_before); }, kUpdateLimitMs);
  }
};

sim::DeviceConfig RandomHealthyDevice(std::mt19937_64& random) {
  sim::DeviceConfig config;
  config.variant = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(1, 4)(random));
  config.serial_number = std::uniform_int_distribution<std::uint32_t>(400000000, 499999999)(random);
  config.version_major = std::uniform_int_distribution<int>(0, 1)(random) == 0 ? 2 : 3;
  config.version_minor = static_cast<std::uint8_t>(
      std::uniform_int_distribution<int>(0, config.version_major == 2 ? 9 : 4)(random));
  return config;
}

std::size_t Uniform(std::mt19937_64& random, std::size_t low, std::size_t high) {
  return std::uniform_int_distribution<std::size_t>(low, high)(random);
}

bool IsSerialNumberByte(std::size_t address) {
  return address >= sim::kSerialNumberAddress && address < sim::kSerialNumberAddress + 4;
}

// Every byte of the image in place; the device's own serial number and
// version stamp aside.
bool HoldsWholeImage(const sim::LoaderDevice& device, const Reference& reference) {
  if (device.program() != reference.program) return false;
  for (std::size_t address = 0; address < sim::kDataBytes; ++address) {
    const bool identity = IsSerialNumberByte(address) || address == sim::kVersionMajorAddress ||
                          address == sim::kVersionMinorAddress;
    if (!identity && device.data()[address] != reference.data[address]) return false;
  }
  return true;
}

bool HoldsVersion(const sim::LoaderDevice& device, std::uint8_t major, std::uint8_t minor) {
  return device.data()[sim::kVersionMajorAddress] == major &&
         device.data()[sim::kVersionMinorAddress] == minor;
}

bool SerialNumberKept(const sim::LoaderDevice& device,
                      const std::array<std::uint8_t, sim::kDataBytes>& before) {
  for (std::size_t k = 0; k < 4; ++k) {
    if (device.data()[sim::kSerialNumberAddress + k] != before[sim::kSerialNumberAddress + k])
      return false;
  }
  return true;
}

Reference UpdateWithoutFault(std::uint8_t variant) {
  Bench bench;
  sim::DeviceConfig config;
  config.variant = variant;
  sim::LoaderDevice& device = bench.serial.AddDevice(kDevicePort, config);
  TFormMj& form = bench.Start();
  Reference reference{};
  if (!bench.Launch(form) || !bench.RunAttempt(form, 0) || form.Step != step::kResult ||
      !bench.backend.Dialogs().empty()) {
    throw std::runtime_error("kst90-soak: an update without faults did not succeed");
  }
  reference.program = device.program();
  reference.data = device.data();
  reference.host_bytes = device.BytesReceived();
  reference.device_bytes = device.BytesInLog(sim::Direction::kFromDevice).size();
  reference.program_words = device.ProgramWordsReceived();
  return reference;
}

const char* const kWrongIdentities[] = {"P05", "p04", "P4", "04P", "\xFF\xFF\xFF"};
const std::uint8_t kRefusableCommands[] = {
    sim::kUnlock,       sim::kStartProgramming, sim::kWriteDataByte,   sim::kReadVariant,
    sim::kReadDataByte, sim::kReadIdentity,     sim::kWriteProgramWord};

// A fault being armed for one run: what it may change, and what the run
// does on its behalf.
struct Arming {
  Arming(std::mt19937_64& random_in, const Reference& reference_in, Bench& bench_in,
         sim::LoaderDevice& device_in, const sim::DeviceConfig& config_in,
         std::ostringstream& description_in)
      : random(random_in),
        reference(reference_in),
        bench(bench_in),
        device(&device_in),
        config(config_in),
        description(description_in) {}

  std::mt19937_64& random;
  const Reference& reference;
  Bench& bench;
  sim::LoaderDevice* device;
  sim::DeviceConfig config;  // the device's, before the fault
  std::ostringstream& description;
  // Set once the device has received this many bytes of the update.
  std::optional<std::size_t> from_byte;
  std::function<void(sim::LoaderDevice&)> at_byte;
  // The device switched on this long after Connection.
  std::optional<std::uint32_t> switch_on_after_ms;
  // The one outcome this run can end in, when the arming knows it.
  std::optional<Outcome> expected;
};

void ArmSilence(Arming& a) {
  a.device->faults().silent_after_bytes = Uniform(a.random, 1, a.reference.host_bytes - 1);
  a.description << " after byte " << *a.device->faults().silent_after_bytes;
}

void ArmRefusal(Arming& a) {
  if (Uniform(a.random, 0, 1) == 0) {
    a.device->faults().refused_program_word = Uniform(a.random, 1, a.reference.program_words);
    a.description << " of program word " << *a.device->faults().refused_program_word;
    return;
  }
  const std::uint8_t command =
      kRefusableCommands[Uniform(a.random, 0, std::size(kRefusableCommands) - 1)];
  a.from_byte = Uniform(a.random, 1, a.reference.host_bytes - 1);
  a.at_byte = [command](sim::LoaderDevice& device) { device.faults().refused_command = command; };
  a.description << " of command " << int{command} << " from byte " << *a.from_byte;
}

void ArmGarbage(Arming& a) {
  a.from_byte = Uniform(a.random, 1, a.reference.host_bytes - 1);
  a.at_byte = [](sim::LoaderDevice& device) { device.faults().garbage = true; };
  a.description << " from byte " << *a.from_byte;
}

void ArmLostByte(Arming& a) {
  if (Uniform(a.random, 0, 1) == 0) {
    a.device->faults().lost_byte = Uniform(a.random, 1, a.reference.host_bytes);
    a.description << " to the device, byte " << *a.device->faults().lost_byte;
  } else {
    a.device->faults().lost_reply_byte = Uniform(a.random, 1, a.reference.device_bytes);
    a.description << " from the device, byte " << *a.device->faults().lost_reply_byte;
  }
}

void ArmPulledAdapter(Arming& a) {
  const std::size_t at = Uniform(a.random, 0, a.reference.host_bytes - 1);
  if (at == 0)
    a.bench.serial.Unplug(kDevicePort);
  else
    a.bench.serial.UnplugAfterBytes(kDevicePort, at);
  a.description << " after byte " << at;
}

void ArmOffDuringPowerOn(Arming& a) {
  a.device->faults().silent = true;
  // Half-way between two ticks of the wait, so that the tick it is seen on
  // is known: up to the last one the update goes on, after it the wait runs out.
  const std::size_t ticks = Uniform(a.random, 0, kPowerOnTicks + 3);
  a.switch_on_after_ms = static_cast<std::uint32_t>(ticks) * interval_ms::kPowerOn + 1000;
  const bool late = *a.switch_on_after_ms > kPowerOnTicks * interval_ms::kPowerOn;
  a.expected = late ? Outcome::kTimedOutThenRetried : Outcome::kUpdated;
  a.description << " for " << ticks << " ticks";
}

void ArmWrongIdentity(Arming& a) {
  sim::DeviceConfig other = a.config;
  other.identity = kWrongIdentities[Uniform(a.random, 0, std::size(kWrongIdentities) - 1)];
  a.device = &a.bench.serial.AddDevice(kDevicePort, other);
  a.description << " \"" << other.identity << "\"";
}

// A set of outcomes, one bit each.
using Outcomes = unsigned;
constexpr Outcomes Bit(Outcome outcome) {
  return 1U << static_cast<unsigned>(outcome);
}
constexpr Outcomes kUpdated = Bit(Outcome::kUpdated);
constexpr Outcomes kFailed = Bit(Outcome::kFailedThenRetried);
constexpr Outcomes kTimedOut = Bit(Outcome::kTimedOutThenRetried);
constexpr Outcomes kRejected = Bit(Outcome::kRejectedThenRetried);

// Each fault: its name in the report, how a run arms it, and the outcomes
// it may end in.
struct FaultRow {
  FaultKind kind;
  const char* name;
  void (*arm)(Arming&);
  Outcomes outcomes;
};

constexpr FaultRow kFaultTable[] = {
    // Silence from the last byte on leaves nothing unanswered: end of
    // programming has no answer.
    {FaultKind::kSilence, "silence", ArmSilence, kUpdated | kFailed | kTimedOut},
    {FaultKind::kRefusal, "refusal", ArmRefusal, kUpdated | kFailed},
    // Junk read as an identity, a variant or a serial number refuses the device.
    {FaultKind::kGarbage, "garbage", ArmGarbage, kUpdated | kFailed | kTimedOut | kRejected},
    {FaultKind::kLostByte, "lost-byte", ArmLostByte, kUpdated | kFailed},
    {FaultKind::kPulledAdapter, "pulled-adapter", ArmPulledAdapter, kFailed | kTimedOut},
    {FaultKind::kOffDuringPowerOn, "off-during-power-on", ArmOffDuringPowerOn,
     kUpdated | kTimedOut},
    {FaultKind::kWrongIdentity, "wrong-identity", ArmWrongIdentity, kRejected},
};
static_assert(std::size(kFaultTable) == kFaultKinds);

const FaultRow& RowOf(FaultKind kind) {
  for (const FaultRow& row : kFaultTable) {
    if (row.kind == kind) return row;
  }
  throw std::logic_error("kst90-soak: a fault kind without its row");
}

}  // namespace

const char* FaultName(FaultKind kind) {
  return RowOf(kind).name;
}

const char* OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::kUpdated:
      return "updated-without-dialog";
    case Outcome::kFailedThenRetried:
      return "transmission-failure-then-retry";
    case Outcome::kTimedOutThenRetried:
      return "power-on-time-out-then-retry";
    case Outcome::kRejectedThenRetried:
      return "device-rejected-then-retry";
  }
  return "?";
}

Soak::Soak(std::uint64_t seed) : seed_(seed), random_(seed) {
  references_[0] = UpdateWithoutFault(1);
  references_[1] = UpdateWithoutFault(4);
}

void Soak::Run(std::size_t runs) {
  for (std::size_t run = 0; run < runs; ++run) RunOne();
}

void Soak::RunOne() {
  const std::size_t run = tally_.runs++;
  const auto kind = static_cast<FaultKind>(Uniform(random_, 0, kFaultKinds - 1));
  ++tally_.faults[static_cast<std::size_t>(kind)];
  std::ostringstream fault;  // what was done, for the problem lines
  fault << FaultName(kind);
  const auto problem = [&](const std::string& what) {
    std::ostringstream line;
    line << "run " << run << " (" << fault.str() << "): " << what;
    tally_.problems.push_back(line.str());
  };

  Bench bench;
  const sim::DeviceConfig config = RandomHealthyDevice(random_);
  const Reference& reference = references_[config.variant == 4 ? 1 : 0];

  sim::LoaderDevice& healthy = bench.serial.AddDevice(kDevicePort, config);
  TFormMj& form = bench.Start();
  if (!bench.Launch(form)) {
    problem("the wizard did not reach the power-on step");
    return;
  }
  const std::uint32_t launched_at = bench.clock.Now();

  // Armed once the wizard waits for the device: faults that start at a byte
  // of the update are set when the update has come that far.
  const FaultRow& row = RowOf(kind);
  Arming arming(random_, reference, bench, healthy, config, fault);
  row.arm(arming);
  sim::LoaderDevice* device = arming.device;
  const auto data_before = device->data();

  bool ended = true;
  if (arming.from_byte) {
    const std::size_t at = *arming.from_byte;
    ended = bench.backend.RunUntil(
        [&] { return bench.Finished(form, 0) || device->BytesReceived() >= at; }, kUpdateLimitMs);
    arming.at_byte(*device);
  }
  if (arming.switch_on_after_ms) {
    bench.backend.RunFor(*arming.switch_on_after_ms - (bench.clock.Now() - launched_at));
    device->faults().silent = false;
  }
  ended = ended && bench.RunAttempt(form, 0);
  bench.backend.RunFor(5000);  // nothing may follow

  const std::size_t dialogs = bench.backend.Dialogs().size();
  if (!ended) problem("the update neither ended nor reported within its time");
  if (dialogs > 1) problem(std::to_string(dialogs) + " dialogs for one failure");
  if (!SerialNumberKept(*device, data_before)) problem("the serial number changed");
  const bool whole_image = HoldsWholeImage(*device, reference);
  const bool updated = whole_image && HoldsVersion(*device, kInstalledMajor, kInstalledMinor);
  // Cut short between its two bytes, the stamp keeps the old major.
  const bool stamp_cut =
      whole_image && HoldsVersion(*device, config.version_major, kInstalledMinor);
  if (!updated && !stamp_cut && !HoldsVersion(*device, config.version_major, config.version_minor))
    problem("the device holds neither its old version nor the whole update");

  Outcome outcome = Outcome::kUpdated;
  if (dialogs == 0) {
    if (form.Step != step::kResult || !updated)
      problem("no dialog, yet the device was not updated");
  } else {
    const forms::DialogRequest& request = bench.backend.Dialogs()[0].request;
    if (request.buttons == forms::MsgDlgButtons::Ok) {
      outcome = Outcome::kTimedOutThenRetried;
      if (form.Step != step::kPort)
        problem("after the time-out the wizard is not on the port step");
    } else {
      outcome = request.text == MsgTransmissionFailed[0] ? Outcome::kFailedThenRetried
                                                         : Outcome::kRejectedThenRetried;
      if (form.Step != step::kLaunch) problem("after Yes the wizard is not on the launch step");
    }
  }
  if ((row.outcomes & Bit(outcome)) == 0 || (arming.expected && outcome != *arming.expected)) {
    problem(std::string("ended as ") + OutcomeName(outcome) +
            (arming.expected ? std::string(", not as ") + OutcomeName(*arming.expected) : ""));
  }
  ++tally_.outcomes[static_cast<std::size_t>(outcome)];

  if (dialogs == 1) {
    // The technician plugs the adapter back in, switches the device off and
    // on (or takes a good one) and tries again.
    bench.serial.PlugIn(kDevicePort);
    if (kind == FaultKind::kWrongIdentity) {
      device = &bench.serial.AddDevice(kDevicePort, config);
    } else {
      device->faults() = sim::Faults{};
    }
    const auto data_before_retry = device->data();
    // A failure after the stamp's minor byte left a 3.x device at 3.5 over
    // the whole image: the retry finds it updated already.
    const bool already_updated = kind != FaultKind::kWrongIdentity && updated;
    const auto& dialogs_now = bench.backend.Dialogs();
    if (!bench.Launch(form) || !bench.RunAttempt(form, 1)) {
      problem("the retry did not end");
    } else if (already_updated) {
      if (dialogs_now.size() != 2 ||
          dialogs_now[1].request.text !=
              text::Format(MsgAlreadyUpdated[0], CP04::DeviceName(), CP04::DeviceName()))
        problem("the retry on an updated device did not say so");
    } else if (dialogs_now.size() != 1 || form.Step != step::kResult) {
      problem("the retry on a healthy device failed");
    }
    if (!HoldsWholeImage(*device, reference) ||
        !HoldsVersion(*device, kInstalledMajor, kInstalledMinor) ||
        !SerialNumberKept(*device, data_before_retry)) {
      problem("the retry did not leave the whole update in the device");
    }
  }

  bench.app.reset();
  for (const int com : bench.serial.ComNumbers()) {
    if (bench.serial.IsOpen(com)) problem("COM" + std::to_string(com) + " left open");
  }
}

void Soak::Report(std::ostream& out) const {
  out << "seed " << seed_ << '\n';
  out << "runs " << tally_.runs << '\n';
  for (std::size_t k = 0; k < kFaultKinds; ++k)
    out << "fault " << FaultName(static_cast<FaultKind>(k)) << ' ' << tally_.faults[k] << '\n';
  for (std::size_t k = 0; k < kOutcomes; ++k)
    out << "outcome " << OutcomeName(static_cast<Outcome>(k)) << ' ' << tally_.outcomes[k] << '\n';
  out << "problems " << tally_.problems.size() << '\n';
  for (const std::string& line : tally_.problems) out << "problem " << line << '\n';
}

}  // namespace kst_soak
