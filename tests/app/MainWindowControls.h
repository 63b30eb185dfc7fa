// SPDX-License-Identifier: MIT
#pragma once

#include "app/TMaskEdit.h"
#include "widgets/TBevel.h"
#include "widgets/TFileNameEdit.h"
#include "widgets/TLabel.h"
#include "widgets/TPageControl.h"
#include "widgets/TPanel.h"
#include "widgets/TRadioGroup.h"
#include "widgets/TSpeedButton.h"
#include "widgets/TTabSheet.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

// The main window's controls as a test reaches them: by their object names,
// as a user's tools do. The window keeps its own; a control that lost its
// name fails the test that looks for it.
struct MainWindowControls
{
    QTimer* Timer1 = nullptr;
    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabSheet1 = nullptr;
    TTabSheet* TabSheet2 = nullptr;
    TLabel* Label1 = nullptr;
    QPushButton* Start = nullptr;
    QPushButton* Stop = nullptr;
    QPushButton* CloseBut = nullptr;
    TBevel* Bevel1 = nullptr;
    TPanel* Panel1 = nullptr;
    QCheckBox* AlarmOn = nullptr;
    QCheckBox* StartRunning = nullptr;
    QCheckBox* StartMinimized = nullptr;
    TTabSheet* TabSheet3 = nullptr;
    TPanel* Panel3 = nullptr;
    QLabel* Image2 = nullptr;
    TLabel* ProgramTitle = nullptr;
    TLabel* CopyrightLabel = nullptr;
    TRadioGroup* RadioGroup1 = nullptr;
    TPanel* Panel2 = nullptr;
    TLabel* Label2 = nullptr;
    TMaskEdit* SetTime = nullptr;
    QPushButton* StartNew = nullptr;
    TTabSheet* TabSheet4 = nullptr;
    TPanel* Panel4 = nullptr;
    TFileNameEdit* SetWav = nullptr;
    QPushButton* Button1 = nullptr;
    TLabel* Label3 = nullptr;
    QPushButton* Test = nullptr;
    QCheckBox* UseWavFile = nullptr;
    TLabel* email = nullptr;
    TSpeedButton* HomePage = nullptr;
    TSpeedButton* SendMail = nullptr;
    TLabel* Version = nullptr;
    TLabel* RegMessageLab = nullptr;
    TLabel* Label4 = nullptr;
    TSpeedButton* RegisterBut = nullptr;
    TSpeedButton* HelpBut = nullptr;
};

// Those of Form1, looked up once for each window made.
const MainWindowControls& Controls();

// Ticks of Form1's timer, delivered as the message loop delivers them: by
// the timer's timeout, whatever its interval.
void TickTimer1(int times = 1);
