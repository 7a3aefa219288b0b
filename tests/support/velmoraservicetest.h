#pragma once

#include <QStringList>

#include "app/serviceaddress.h"
#include "testenvironment.h"
#include "velmoraserviceprocess.h"

// A test against a velmora-service of its own: the service is started on a copy of the demo data
// before each test (with further command-line options when the test names them), the client's
// service host and web site point at it, and it is stopped and checked for a clean exit afterwards.
// The service tests, the client's tests on the wire and the albrevo-cli runs all build on this one.
class VelmoraServiceTest : public AlbrevoTest {
protected:
    explicit VelmoraServiceTest(QStringList arguments = {})
        : service(CVelmoraServiceProcess::Options{true, std::move(arguments), {}})
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(service.Start()) << service.Error().toStdString();
        SetServiceOverrides(service.HostPort(), service.BaseUrl());
    }
    void TearDown() override { EXPECT_TRUE(service.Stop()) << service.Error().toStdString(); }

    CVelmoraServiceProcess service;
};
