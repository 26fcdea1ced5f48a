#pragma once
// The wizard and its about box on the GTK backend against a simulated
// machine with one device behind the adapter: the wizard's window shown,
// virtual time skipped while the loop waits. Skips the test when there is
// no display to open windows on.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "about/Boiteapropos.h"
#include "forms/application.h"
#include "forms/gtk/gtk_backend.h"
#include "testkit/simulated_machine.h"
#include "tests/frontends/gtk/gtk_test_support.h"
#include "wizard/Tformmj.h"
#include "wizard/text_catalogue.h"

namespace kst_test {

class GtkWizardFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = CreateTestBackend(machine_.clock);
    if (backend_ == nullptr) GTEST_SKIP() << "no display to open windows on";
    SkipVirtualTime();
    app_ = std::make_unique<forms::Application>(*backend_);
    app_->SetDialogTexts(MessageBoxTexts());
    device_ = &machine_.AddDeviceOnAdapter(DeviceToUpdate());
    app_->CreateForm(FormMj, machine_.services);
    app_->CreateForm(FormAPropos, machine_.services.system);
    FormMj->Show();
    ASSERT_TRUE(
        Pump(*backend_, [] { return gtk_widget_get_mapped(GTK_WIDGET(WindowOf(*FormMj))); }));
  }

  virtual sim::DeviceConfig DeviceToUpdate() const { return {}; }

  // The virtual time the loop would wait for passes at once.
  void SkipVirtualTime() {
    backend_->SetTimeSkipper([this](std::uint32_t ms) { machine_.clock.Advance(ms); });
  }

  SimulatedMachine machine_;
  std::unique_ptr<forms::gtk::GtkBackend> backend_;
  std::unique_ptr<forms::Application> app_;  // goes before the backend
  sim::LoaderDevice* device_ = nullptr;
};

}  // namespace kst_test
