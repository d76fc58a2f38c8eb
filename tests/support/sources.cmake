# SPDX-License-Identifier: MIT
# The test helpers that need no toolkit, for the Linux tests and the Windows ones alike (the
# system's charset converter among them: each build links its own front end's).
set(OSTRANE_PLAIN_TEST_SUPPORT
    ${CMAKE_CURRENT_LIST_DIR}/TestText.cpp ${CMAKE_CURRENT_LIST_DIR}/TestText.h
    ${CMAKE_CURRENT_LIST_DIR}/ReferenceCodec.cpp ${CMAKE_CURRENT_LIST_DIR}/ReferenceCodec.h
    ${CMAKE_CURRENT_LIST_DIR}/MailParts.cpp ${CMAKE_CURRENT_LIST_DIR}/MailParts.h
    ${CMAKE_CURRENT_LIST_DIR}/CharsetReadings.cpp ${CMAKE_CURRENT_LIST_DIR}/CharsetReadings.h
    ${CMAKE_CURRENT_LIST_DIR}/SystemConverter.cpp ${CMAKE_CURRENT_LIST_DIR}/SystemConverter.h
    ${CMAKE_CURRENT_LIST_DIR}/FakeWindow.h ${CMAKE_CURRENT_LIST_DIR}/FakeShell.h
    ${CMAKE_CURRENT_LIST_DIR}/FormTest.h)
