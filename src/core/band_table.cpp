#include "core/band_table.h"

namespace veq {

const std::array<BandRow, kBandCount> BandTable = {{
    {"19", "equalizer=f=19:width_type=o:width=", "19hz"},
    {"20", "equalizer=f=20:width_type=o:width=", "20hz"},
    {"25", "equalizer=f=25:width_type=o:width=", "25hz"},
    {"31.5", "equalizer=f=31.5:width_type=o:width=", "31.5hz"},
    {"33", "equalizer=f=33:width_type=o:width=", "33hz"},
    {"40", "equalizer=f=40:width_type=o:width=", "40hz"},
    {"50", "equalizer=f=50:width_type=o:width=", "50hz"},
    {"63", "equalizer=f=63:width_type=o:width=", "63hz"},
    {"75", "equalizer=f=75:width_type=o:width=", "75hz"},
    {"80", "equalizer=f=80:width_type=o:width=", "80hz"},
    {"125", "equalizer=f=125:width_type=o:width=", "125hz"},
    {"160", "equalizer=f=160:width_type=o:width=", "160hz"},
    {"250", "equalizer=f=250:width_type=o:width=", "250hz"},
    {"313", "equalizer=f=313:width_type=o:width=", "313hz"},
    {"400", "equalizer=f=400:width_type=o:width=", "400hz"},
    {"450", "equalizer=f=450:width_type=o:width=", "450hz"},
    {"500", "equalizer=f=500:width_type=o:width=", "500hz"},
    {"630", "equalizer=f=630:width_type=o:width=", "630hz"},
    {"1000", "equalizer=f=1000:width_type=o:width=", "1K"},
    {"1250", "equalizer=f=1250:width_type=o:width=", "1.25K"},
    {"1600", "equalizer=f=1600:width_type=o:width=", "1.6K"},
    {"2000", "equalizer=f=2000:width_type=o:width=", "2K"},
    {"2500", "equalizer=f=2500:width_type=o:width=", "2.5K"},
    {"3150", "equalizer=f=3150:width_type=o:width=", "3.15K"},
    {"4000", "equalizer=f=4000:width_type=o:width=", "4K"},
    {"5000", "equalizer=f=5000:width_type=o:width=", "5K"},
    {"6300", "equalizer=f=6300:width_type=o:width=", "6.3K"},
    {"8000", "equalizer=f=8000:width_type=o:width=", "8K"},
    {"10000", "equalizer=f=10000:width_type=o:width=", "10K"},
    {"12500", "equalizer=f=12500:width_type=o:width=", "12.5K"},
    {"16000", "equalizer=f=16000:width_type=o:width=", "16K"},
    {"20000", "equalizer=f=20000:width_type=o:width=", "20K"},
}};

}  // namespace veq
