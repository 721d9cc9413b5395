// The ids of the summary views' strings and of the pictures of their tree.
#pragma once

#define IDS_SUMMARY_PACKETS 352
#define IDS_SUMMARY_BYTES 353
#define IDS_SUMMARY_5_MIN 364
#define IDS_SUMMARY_1_HOUR 365
#define IDS_SUMMARY_8_HOUR 366
#define IDS_SUMMARY_BLANK 605
#define IDS_SUMMARY_BANDWIDTH 626
#define IDS_SUMMARY_TOP_HOSTS 627
#define IDS_SUMMARY_TOP_PROTOCOLS 628
#define IDS_SUMMARY_PERCENT 631
#define IDS_SUMMARY_COLUMN_BYTES 632
#define IDS_SUMMARY_COLUMN_PACKETS 633
#define IDS_SUMMARY_EVENTS 634
#define IDS_SUMMARY_ACTIVE_TEST 635
#define IDS_SUMMARY_CURRENT_SAMPLE 636
#define IDS_SUMMARY_TOTAL_BYTES 637
#define IDS_SUMMARY_TOTAL_PACKETS 638
#define IDS_SUMMARY_CURRENT_BYTES 639
#define IDS_SUMMARY_ACTIVE_EVENTS 643
#define IDS_SUMMARY_CONFIGURED_EVENTS 644
#define IDS_SUMMARY_TEST_TIME 624
#define IDS_SUMMARY_NOT_CONFIGURED 647

// The images of the tree's rows: bandwidth, hosts or devices, protocols, device, events, active
// test, interface, class; 16 pixels each.
#define IDB_SUMMARY_TREE 624
