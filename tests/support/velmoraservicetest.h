#pragma once

#include "app/serviceaddress.h"
#include "testenvironment.h"
#include "velmoraserviceprocess.h"

// A test of the client against a velmora-service of its own: the service is started with the demo
// data before each test, the client's service host and web site point at it, and it is stopped (and
// checked for a clean exit) afterwards.
class VelmoraServiceTest : public AlbrevoTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.Start()) << service.Error().toStdString();
        SetServiceOverrides(service.HostPort(), service.BaseUrl());
    }
    void TearDown() override { EXPECT_TRUE(service.Stop()) << service.Error().toStdString(); }

    CVelmoraServiceProcess service;
};
