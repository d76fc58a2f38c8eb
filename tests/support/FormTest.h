// SPDX-License-Identifier: MIT
// A form on a fake window, started as the program starts it, and what the tests of its commands
// ask of it: Decode a text, the messages it showed, the name Save As offers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeShell.h"
#include "FakeWindow.h"
#include "Form1.h"
#include "SystemConverter.h"
#include "TestText.h"

class FormTest : public ::testing::Test {
  protected:
    void SetUp() override { form.Form_Load(); }
    void Decode(const std::u16string& text) {
        window.text = text;
        window.messages.clear();
        window.textWrites.clear();
        form.Command1_Click();
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const ShownMessage& m : window.messages) texts.push_back(U8(m.text));
        return texts;
    }
    std::u16string Suggested() {
        window.saveAsSuggestions.clear();
        window.saveAsAnswer.reset();
        form.SaveAs_Click();
        return window.saveAsSuggestions.empty() ? u"<none>" : window.saveAsSuggestions[0];
    }

    FakeWindow window;
    FakeFileOutput files;
    FakeFileInput input;
    FakeShell shell;
    Form1 form{window, files, input, shell, FrontEndConverter()};
};
