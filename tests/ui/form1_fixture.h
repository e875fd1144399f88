#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineF>

#include "ui/app_main.h"
#include "ui/app_state.h"
#include "ui/client_geometry.h"
#include "ui/form1.h"
#include "ui/form3.h"

namespace veq::test {

// Starts the program as it starts for the user and tears its windows down afterwards,
// so that every test begins with a fresh process record and a fresh main window.
class Form1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    App() = AppContext{};
    AppMain();
    ASSERT_NE(App().form1, nullptr);
    form = App().form1.data();
    QApplication::processEvents();
  }

  void TearDown() override {
    delete App().form3.data();
    delete App().form1.data();
    App() = AppContext{};
  }

  // A band indicator bar's end points in the band panel's client area.
  QLineF Bar(int band) const { return form->Line4(band).points; }
  double CentreLine() const { return form->Line1().points.y1(); }

  Form1* form = nullptr;
};

}  // namespace veq::test
