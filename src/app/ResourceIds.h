// Names of the program's resources (Resources.rc), for the resource
// compiler and the code alike.
#pragma once

#define IDI_PROGRAM 1
#define IDC_HAND_POINTER 2

#define IDR_LOGO_BANNER 100
#define IDR_LOGO_CIRCLE 101
#define IDR_SPONSOR_LOGO 102
#define IDR_DONATE_BUTTON 103
#define IDR_FLAG_SPAIN 104
#define IDR_FLAG_UNITED_STATES 105
#define IDR_INFORMATION_ICON 106
#define IDR_CLOSE_ICON 107
#define IDR_MAGNIFIER 108
#define IDR_GEAR 109
#define IDR_HAND_POINTER_FILE 110  // the cursor file itself, for the controls that keep one

#define IDR_EXAMPLE_HEADBOARD 120
#define IDR_EXAMPLE_LOADING1 121
#define IDR_EXAMPLE_LOADING2 122
#define IDR_EXAMPLE_FOOTER 123
#define IDR_EXAMPLE_LOAD 124
