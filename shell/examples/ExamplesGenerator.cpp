/*
 * Builds the example documents and the document templates in code and saves them under a root
 * folder. A table pairs each example's name with a function that fills a new document and, for
 * some, a second function that adds files beside the document once it is saved. WriteExamples
 * walks that table and WriteTemplates walks its own, and both report a failed document and go on
 * to the next. The builders share small helpers for fills, shapes, layers, symbols and sounds,
 * which take pixels and store twips. Two pieces of state are shared: the media clock, which a
 * builder swaps for a fixed one and puts back, and the folder of import sources, which is set
 * before a build and emptied after it.
 */
#include "shell/examples/ExamplesGenerator.h"
#include "shell/examples/TextToolExamples.h"

#include <filesystem>
#include <cmath>
#include <fstream>
#include <cstring>
#include <functional>
#include <ostream>

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "AnimationCore/src/datatypes/ColorTypes.h"
#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "ImageExport/GifWriter.h"
#include "ImportExport/ImportFile.h"
#include "ImageExport/JPEGExport.h"
#include "ImageExport/PNGExport.h"
#include "SoundCompressors/SoundCompressors.h"
#include "ImportExport/SoundExport.h"
#include "ImportExport/VideoImport.h"
#include "ObjectStore/GorvikFile.h"
#include "ObjectStore/WizardDataCollection.h"
#include "mivrel/File.h"
#include "playerengine/BitBuffer.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "Components/PropertyInstance.h"
#include "Components/UserProps.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicVideoStream.h"
#include "playerengine/AuthorSound.h"
#include "mivrel/String.h"
#include "Geometry/GraphicEffect.h"
#include "mivrel/Collections.h"

namespace kestoexamples {

namespace {

constexpr int kTwip = 20;  // twips per pixel

// The "Waves" clip of the Media example: 12 H.263 frames of 64 by 48 pixels
// (a wave running through), the first a key frame, as hex text.
const char* const kWavesFrames[] = {
    "00008400201811279191919118F13C8C8C8C88C7897232322FC1800F0600601806A0601A810C180940600501806F0601"
    "B8180871E0301F20C04783001A1041041400863D03C0860C044171781E03E078BC783DC523C56A3543E31E24C8C8BD06"
    "01C81801E060190180141F78490601B4180190601AC18011123E5F04AF0960C03903002201A0183EF8FEFBEAE0FBC5E2"
    "48945CAA97D545CAFF154AA6F957EE679F9118F0C99190F60E03DB83800AA3E0823E560C0320300580C0069709001E24"
    "170302E60C00D8200FBC5C3E00D1F177B0180F8060048210FA4545C0C039972A80C0BD8200FBD3C0C0397A0F448F0301"
    "E0A550340DF91240180C0398900C039AAAAC4AB475715AAFE456A965325BCFB7EB2D97B354FBF1CE810C0387E01DF505"
    "F1BEFBFEEFBEBE5C8D332C951595ECB919191160E0027838009E0C0778301100C02E0300B8108181111D0960C00A0300"
    "2825F8181EF114B8180730601CCBA83042222842085F0607BF83F1FC06024478A81A06F900821047C01C3EF89625FF3D"
    "181155FD854AA33FA59DFFECF4B5CEA250945E10CBE17174DB507A33FFD6241B4DB639B4D03800920E00248FC180571F"
    "AA0601A418069545E240300442417F20ECB87E0C0340FCBBF9F08410BF3159703001A5CAE554082082AACFDFCF806006"
    "7C180F80603E44906803D000301000301800F084A80301800E00E0840C0068070F9482104000C128B8210422E1EABF97"
    "AB1E09425795172A1E97ABFABFA8F452AFFFFDED79F094250F8210F87C240903E2E12048120B9509425094252AF170F8"
    "4A1F177A2A2E1F0F8B9548A8B8B8B9549E54ABD27BDE924878F2AC1806F0601BD58300E4AD9541095505117030CF85EB"
    "ABA81541D79BFFC02D841800D0600355006780C897F036AC1860354058B7F7B444F064D0F84B1287C10C7C3F120491F1"
    "7092240925CAC4A12C4A12D578BC7C258F8BFD55178F87E5CAE5545E5C5EAADF2B55F97DFF5B2C3D160E03D8838009E0"
    "C0488301F00C02E030048108181111D8960C036030028257818191114BC18073060034BA03042222843085E060647A3F"
    "1F40602447AA81A0113C3CAE060034180731F83001C3F03E5DDF5E17975118BFC51F80A4562227F5FF8335F00F00E2E0"
    "0F2E1E2BE580695B2AA94CA22F994D64AE633C52060194180390600AC1805E0870034180690600682104300F9AA42097"
    "2B0860C00684312C0E0F8BA0301EE2583001C258402F00F03C5C25172A128180F7F8FC1808755140943C9FF9F3C3CB22"
    "E1F978FAA91F17AB2EFE66972BFAAB8B6FACE71CB6AD52A2F985EABCAE378AFD3F3573AC4B00C00D038008E0C0188300"
    "3C3F08401E0800C00B970FC180730845C3EF78180730601C87E258300E63F0431F7C7C5F0107C3E1255FC030210300E6"
    "08625787F021820040081F1F7EFFC1081405DFA0D0021E1E1E5889610C49087744B1FAB2FEFEC53FB6794B63CF08CAA3"
    "5CF4939387170B84A1F095307C5DE54D41D4EDC694D6FE97FAF99E1E1E1E5A2D4CF0F0F0F2D168",
    "000084082018313704AE111640BDC094288148431204804352AFFF0420843EC0603E449C52A14EA82E2EF6F810C218FD"
    "47C1402529F2951F56AD58F8210F8491241A0051F0920C07C7BC5C0C0438FBF6893F2F54A849565CAC1808B2E04203D4"
    "7FF2F5714457F2E8258FB0039517C12C4BA5EA8181861281421041A00785CA47C252A120142258FFCAAAB560C0BDAB53"
    "A3F1FE02197B0ABDF2F51ED85DE54ABDEF2A1F172A543E2E2E2E0CAD9F51B336B5ACAFF0290157475288F432CB14A664"
    "709682AA75681985B706FDFF371BB717A9F5176DE4C8B39049AB2046D36D938526AA0FBD07EAC4B9558F55AA2E2EB28F"
    "C7F47D83EF8FFFE5010AFC1405CAED12FE0863F2E55E1F897E8252A1FFD5AA08424781A0040DC580E00208300840C01F"
    "03001A0C02683001AA7C0780301806400C2EB0180100601C2C1D7FDDF83011C0C0392897EAC1015FEDBEFC9F1F83001A"
    "3FFD124488AFCAC208400681D558FA7BE25C0431FFFC5D727FF94BC799C9679B50067CB7554DD801715DB0B8181052ED"
    "571A9C54A59B2D032B545FB9D0C82D02D5755FA8F952A050174FF8BCBD5D12744B0432FF2B83E9E1F2B947E0C0438F04"
    "AA5CAFE3EA5C252A1FA91247E0865E3F55E123C0D003CC45D53C1D6D4EA33519BBA559DCF95C382F61A0E46780",
    "0000841420183137041AD05C10418011060044180730601A8180730840C008830022108BC0341807300D2F03C240905C"
    "23FFEDDEDCF2A2E55E9F2F1F8FCBFFE1F0943EF2B1F8FD5AA2E55FFB8286094180731F041F0401F17030110A95970300"
    "DE3E0601CD5007F81806E541047EA8BC21412A0302105C0185C3E1E41F17C126FC4B12C03D5D124BEFC7C0C006C00C06"
    "023014001F41A0710F039A13AA0377940E4EF2F55E27060A12030AF80C1C20343F85E23015ABCE7872AC18583060FF41"
    "A18315155AA2FAAA0FE41E5050AA03DF1E8F87C5F700F970FC18105FABF7FE1095A91F7A51F8915517D1F01F122FC140"
    "25896A8330636044C158128300600C02B83009E1081802DF2A12C1807206006018063041060037E5C3DF8300DE0C0090"
    "0709410C1800D085F043F0940A000D2F5601A2550805F55978F80F51FAAF0F8490439E120BCBCBFC259703400A01E5C1"
    "0A820FC783EC050829B62A529D56FFD00A97013F01CD80D002090258960C044F9497830308067BF509BE3AA895A2F8EF"
    "280585C10780BB183F6B2E1F8F87C10C7C5E240925C5C2589025972B1F096250FD578BC7C3F1F17F8785E5C5E5CAF7CA"
    "CB95FADF2B55F97DFF5CA700",
    "0000841C2018312B088BC14024830112104107C10821978070200F0180F61244A08425896A848A3F1E8283C5F47CABF8"
    "AC4B0422F06021CB80D897557E174FD73831D604108001C01E250300E4252A08201DF03E108BF68F8BD47D5784BF7BF7"
    "D07E5CA7D00F8422FC1E842086AB44A00F123EA8218422F56100BD5178661670639FC5EAC4B1FFC491F97897F1E4F979"
    "7AB2FFC2E1F0F8481F4A5FF1ED83E12048F2A1204A2EE81C1284A2E2E1F0FA01C2E55EF48EBFCAC08CB88E056A75A35E"
    "9CEDBFF8678560412244EDDA8A382C94BC7C25896247C7A2417AB2E57550FC7D7E5DFBEB4B8491F7C210923EDF030408"
    "258905EAC4A12D508C5E3E2F565CAFD7DFB1E10C034218301EC24AB0860C0438420854BD45565C0185C0C04389007C79"
    "20FC7FE1225A5C250284BE7C4BF89010A17007095F57F2E04008410003BC250900D0024C9BAA26DE6A69BC45BC89EAEF"
    "ED5C75184E4415012837BFE5C25092240431F17092240FFC2589425AAF0FC7C3F1F2BF178F87E5C5F14AA2F2E57EB7CA"
    "D52BF59FF7FD73F3AE9EFEEEF2C6E6B439F5112957E5F3ADE2795AA1D58CF4B32BC2DE170E174E21383F3185A063F5F2"
    "A6879E9AAE97FFEAA454AD5ABAA87C3ED2F2F55552B1FE170945DE5407FEAE1748071429F9FB2DF5DF5BEAD6CB9709B6"
    "4BCB348C",
    "000084282018312B02506FC05F8510228411204804352ACBFE078210FB014225E2950A7542A2E55BE0430863F51F0500"
    "953FE52A159797AB1F0421F0922483400A25043A24CF2A8250FBFFF8974BD52A12D58F958301143E04203D47FF1FAB99"
    "EFFCBA0963E5001DE2F8248934BD503030A2502180783400F0BA7D5090A848A3F12CBD52AFAB2FD12CBFEAED1F8FF014"
    "25EA00D7BEAD47B617795177BDE543E2E54A87C5C5CA832B9546F3AD6830BFC922253475045A192F8847096964ED6206"
    "616F0656043F3F9AD5B6E2E852376B5142C7A86C08FDA64285AA1E40435625E97A9565C25175D1F8FFE5D3C240286AA5"
    "0247CBE890ABF4180F9F81F1FAA550BC4BF784A543F57F5424091E00A060054180720600387FF2FF0300E00C008FD50F"
    "81806D1F2A0420605ED4F80381806E00E9FFAB06024018071AABCAFE0843D565E5E0C0068300E6A8B87E10C180150825"
    "EAC4B1287C10C038218300DC0C0098340DDC1D88E3AA8F339EC5A31F9357F453A0D07EDA93A56BEAF56A8ADCC0080B00"
    "94364E0C7C0D3D6CA208E39535264B35051C1C1FBF0B4095CC083061A9FA88F8",
    "000084302018312E083850C128300E625007F8200F8BA8402E565C0C0370F8107C104B81806D541047FE2F085E1F7818"
    "1072E0402E1F0F20943F824DF89225807ABF8963F1E8F81800D80800C046828003E8340E2943E1B84EABBFB32828A2DB"
    "AAEA560B8185FC060E101A1FC57CF4ECD577995AF258CAB06160C183FD06860C54556A8BEAA83F90780C0BD1742EFA91"
    "F1717D9E83F2E12C18105F97FBFF1215A91F781817B122AA2FA3E03E245F82804B12D50661D1105604A108180F8C00F0"
    "6022E89424CD120180F95410478A40315E1781E2F12010FD6828020975F894AC10849F0F8180F82E125483001B420830"
    "1100C038C06802C7EA07A2301B6FFE5C0BF8AFEA9811FD079B01A004556A86C46AD7D64DF06180BE8A8EF2805AC09009"
    "041060044180110601CC1806A0601CC210300220C0088422F00D0601CC034BC0F090241708FFFB77B73CA8B957A7CBC7"
    "E3F2FFF87C250FBCAC7E3F56A8B957FEE17BEE50B25D04E0601581801A0601281805B06008848A1001801A0601CC2003"
    "001E5DF0607F29703002E0C00BFC49127158FD5AA0603DC03C7E0C0079780784103D44B1F8280180F912CBC140ABE078"
    "7CA0B81A1028AFD07F2F8BE457EADF95C9F959ECF92A8B555D554796357C3AA320",
    "0000843C20183116111782804906022421820C08410CBC038030780C07B8923E1204B1F9709547E3D050795D1F2AFE2B"
    "12C108BC180872E03625D55F85D3F63DC18F0B20D0125E3F1FD12C7E3F1FAB85CA47E5EACBFF07C3E1F0421F4FABB558"
    "3020C24091E54250905D2FC7425094A950F8BA62A2E55E5523ADCB982235A23E819A386BD38067E19E34DB6DE150DD94"
    "11C164A5E3E12C4B123F55890AD58F95D543F1F5A5CAEAAB4B8491F2B1204912AE76970922417978943F5423179717AB"
    "2E573FEFD8F08601E10C180F5125584306021C21040A5EA2FCB8030B81401080FA890BCBD50912D2E120180F956A449F"
    "8942441F006094ACBFE5C08010820007787C1081A005F6754E77914A8ED836DA853BEEB1A9F0118B0982A0251057644E"
    "5C250FC7C10C7C3E124482F54258902597787E250963EFF8BC7C3F1F17C525C3F2E2FF6F95AA2FF59FF2BF5B3F2EC392"
    "5455981DCA2252AFCBE77E8854398C8E2CAF0AC0B10300AE0C01B0300E40C0170940C0398F81806A06017950208300D6"
    "0C0082A543E0820C008807030022A803003410018071AAC0E9709201A5E5E01E25787E0C006CF0F0BC7C108B80F97030"
    "0E43DF02855830114ABE240340E85C258FFC240FBE25ABD5100C453FFD63DE8CFE8DEE7A57AB1F177C7E5F0BBCDD5F92"
    "40335341B4EE3B68A0DB8085A2DD4E300649FC9A8766C0",
    "000084442018311C12BF85BC18E01D04F5B2EDC0328506D6A7167200637FD19B0A17E1E403EAC4BD56A55AA128BAE8FC"
    "4BF974F0940A1AA878257CBC1405CAE8301F340F8FD52A83F1FFBC252A1FAB56A848123C0D00203002A0C03883001C3F"
    "563F540C038030023F2E1F0300DA2517021028D4F8200300DE01DEFFD58301220C0380F3CAFF15456ACBD583001A0C03"
    "9AA2E1F841060054209797892251704100E0860C0370300240D037608E238E91F3272F96F317C8FD376005EB4D74AD2B"
    "1AB5B8B7F980102804A1E0821EAD8EB6741186CF0A20588180550600BC1802F0601B41804F0601B41808E06003A02104"
    "21F28560C0378300E0AFD7E2403001E247EB7FEF810C218FF3F00380327FCAC4957EFDBF1F0421F0430860D003831F02"
    "4D7688345C07E2B85D6FB00FD80C082C56D2CA7EC8F2030AFB628822FC02AAACAAE681A806D415402E0C2C14ED620678"
    "B2882421728557AB80F0",
    "000084502018311C10785A04157E575541FC83CB04B55157D48F87CAEE41F970FC18105A5FEFFC482F523E928FC4A1E1"
    "7D1F01F121483010E258FCB802C0682485604A100180F7C00D06022FE24093D120180F92E00F1E2900C2FC1F81E2F120"
    "10FDA0A00825CA44A5608424F87C0C07C17092A41800DA1068400601C60340163FC1E88C23CED54BC67EABA044B9811F"
    "D079B01A004F6A86C465F5AAB7C18602FA2A3BC0683F56045CC1E8943E1EAAF2B124BC1087C07CBD517456AF2FF1497F"
    "FCAA67BDF57FB6E7957BEAFF67BD6B82860B10300BE0C0110300C80C0510300E7E0601C0B81801406004C1806F041120"
    "BD50FC03158300DAA803C4BF0200FCB87B85E250F8480601CC0384A565E077CAE2B0825C24D1207E250943F00E0500FD"
    "50F43306F6042117CA24F944574B950192EAA15FC0A7E34A93C0607F0183840687F0495540F553554FFC0C7E6FA0158C"
    "FD30290183FD06860E2CA170A944206DA07418DFF47D3A199E1E1E1E5A2D00",
    "000084582018311C12EE104164117EA95AB2EBAABF7D547FDB2E6C57EAA95F922B557FEFC6BFEB65D8F05089610C7E08"
    "25CA003BDF5401F4B87C3C04012BE3D5401EAE8F27E090A94E8F820ABB25F042545DE0402F1184A060237FF06823ACC9"
    "76FA5D995A693562C6296596C7EEE629481AB239CAE0A8094415C292E1284B1F092250F8491204B2E1244A12CB950FC4"
    "A12C7CAE2B2E12C7C5F149717972B556F8BCB95FAC57E572A8FCBB0E495362F161CFAB14ABF3FE75064DFD785195EB04"
    "4100B87E01C0C03583001A3D128BD597820006AA1FAAF096251784100EA5E3EAA47C0C07C8070431F5120498A8BC181F"
    "C00C0601C8038BFD07E5D47C01A08025FC7CAC7C2586616889B10B05807FCA95C8A944AABDD1DF77E066A70311A552D9"
    "DB7FF0CC796FADFE8EEADCC8062265C0CD4923AF8BED0D344274",
    "000084642018311C12EB025AA3EB51A0590410601AC2009601C083F56250300D63F570BC4B54100B8200300D43F5601E"
    "24AB06003E8071703010E100B8491F4AAE8960C00A51280F04212FC3E1F7C18072060034B84A080248300200A154100B"
    "C180160681B558FCBBE2517AB12958F148F95FCBBF47C3F1F0923EB555CB4B849123E5E240965C0A612C4A56AC7C5FE0"
    "3A5DFFFAC7F9459FDD1D67552D672555589823AA11AF3FE51F1E8341F8AF96656F79F5D37CA3EDAFC500D04185804A52"
    "0CA7FAC72E603200362CFC06D804288A400C0088300E210C03FD4B82003001E2501F00D0823D50248965C5FF06004018"
    "00E2E2E500A100F041FFA9701F03C3DF03010E0C0088F87E5C0820C038097F85CABE01C018A8180720601B01A0105425"
    "2AF970F8B952B12CBC4956A957BCAC491F828209624FE4CA258FC180871F0942501F2F11FF07C3E1F0FA5A0A22E2E558"
    "A9CAC0F58AA17B4A446F33F6F7F80A6962852CFF62AD1E0FC1A083F0F77F7D36E08EB468740570778C41DFDB540D07E8"
    "5ACEF1A940EE019EA745DB7933CB3AA403893808E7617C57450FC0",
    "0000846C2018313AC0820C00C8078300B80C01103001E24AB00E0601C81806306006410003C7CA00F84000F0601B0180"
    "0D08424970F5542F543D1287E25F8BFCA4BBFE57ED9D55F9F9C7850812831C0208C340840C07C6006C00CA240439A108"
    "180F95401E07B4030BC146078BC48050F95FC1401047CA47DF03C10D50940C07C2A12F41800DA104180890601CA03401"
    "45F83D83A11E37E5C0BF81867EF3023F80E6C068013DAA1B1198AB55BE0C3017D96BE3BC0683F56045687A5CA94AAF7C"
    "4B560787D0BD5AA2E9F2FCBFC525FFF7846F7D5FEFEC9E2EF2B57FC55EFBC295C1600823E00F8240943EA108B958940C"
    "0378F8107C10550300DDE0825FE2F08507DE06041CB8100B87C07A094AE092A44912C03FF4491FDF9703001A0C045830"
    "11A0841068340E2DB62007FD192A0375BC553BCE5568C14C0C2FE0307080D0FE2BE780AD5DAF220320C2C12C3D06860C"
    "2D060806007818060060094180190601641800D560C0068300D20185C25C03C5EA8480833CAA0300E60C0077CBC7968F"
    "C1800E083557FE108BD48F87DFFE68F84903D07C104B84B12148F833FF95FD57E2B557EABF1AFAAFDF55B95D2C9F8A3F"
    "3DFF2DF92C40F0B94621605A506EDFC18DFF13B0113F",
};

// The bytes of a hex text.
std::vector<uint8_t> FromHex(const char* text)
{
    // Each pair of digits makes one byte, high digit first: "8C" gives 8 << 4 | 12 = 140. Letters
    // must be upper case, since a character above '9' is measured from 'A'; a lower-case 'a' would
    // come out as 42 and spoil the byte.
    std::vector<uint8_t> bytes;
    auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    // The second digit is looked at only when the first is not the terminator, so the loop does
    // not read past the end. An empty text gives no bytes, and an odd digit at the end is dropped.
    for (; text[0] && text[1]; text += 2)
        bytes.push_back(static_cast<uint8_t>(nibble(text[0]) << 4 | nibble(text[1])));
    return bytes;
}


// A rectangle in pixels as twips (paths are in twips).
SRECT Px(int left, int top, int right, int bottom)
{
    // The parameters run left, top, right, bottom, but the rectangle is filled with both x values
    // first and then both y values. Px(40, 40, 240, 160) becomes {800, 4800, 800, 3200}. Keep the
    // two orders apart when writing an SRECT by hand.
    return SRECT{left * kTwip, right * kTwip, top * kTwip, bottom * kTwip};
}

// The colour is written as 0xAARRGGBB, so 0xFFCC2222 is an opaque red. The braces clear the other
// fields before the style and the colour are set, so no gradient or matrix data is left over.
SHAPE_FILL Solid(uint32_t argb)
{
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color.all = argb;
    return fill;
}

// A gradient over the rectangle (pixels): the gradient square of 32768
// units mapped onto it (fill matrices are in twips).
SHAPE_FILL Gradient(uint8_t kind, int left, int top, int right, int bottom, uint32_t from, uint32_t to)
{
    SHAPE_FILL fill{};
    fill.style = kind;
    const int w = (right - left) * kTwip;
    const int h = (bottom - top) * kTwip;
    // The scale is 16.16 fixed point, so doubling the width in twips makes 32768 gradient units
    // cover it exactly. For a box from x 40 to 500, w is 9200 twips, the scale is 18400 / 65536,
    // and 32768 times that is 9200 again. The gradient square is centred on its origin, so the
    // translation is the centre of the box, here 800 + 4600 = 5400.
    fill.matrix = MATRIX{static_cast<SFIXED>(w * 2), 0, 0, static_cast<SFIXED>(h * 2), left * kTwip + w / 2,
                         top * kTwip + h / 2};
    fill.gradCount = 2;
    // The two stops sit at the ends of a ramp that runs from 0 to 255, so the whole rectangle is
    // spent on the change from one colour to the other.
    fill.posArray[0] = 0;
    fill.posArray[1] = 255;
    fill.colorArray[0].all = from;
    fill.colorArray[1].all = to;
    return fill;
}

// The width is in twips, unlike the pixel sizes the rectangles take: 60 is a line of 3 pixels. It
// is stored in 16 signed bits, so it must stay at or below 32767. ShapeEmptyLine runs first
// because the line is declared without values, and the width and colour are then laid over its
// defaults.
SHAPE_LINE Stroke(uint32_t argb, int twips)
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = static_cast<int16_t>(twips);
    line.fill.color.all = argb;
    return line;
}


// A null fill gives an outline only and a null line gives a filled area without a stroke. The path
// is set up here and handed to AddPath, which frees it, so it must not be freed or used again
// after the call.
void AddRect(CPicShape* shape, const SRECT& r, const SHAPE_FILL* fill, const SHAPE_LINE* line = nullptr)
{
    PATH path;
    PathInit(&path);
    PathMakeRect(&path, &r);
    AddPath(shape, &path, fill, line);
}

// Works as AddRect does, with the rectangle as the bounding box of the curve. A square box, as in
// the calls here, gives a circle: Px(-20, -20, 20, 20) is one of radius 20 pixels around the
// origin.
void AddOval(CPicShape* shape, const SRECT& r, const SHAPE_FILL* fill, const SHAPE_LINE* line = nullptr)
{
    PATH path;
    PathInit(&path);
    PathMakeCircle(&path, &r);
    AddPath(shape, &path, fill, line);
}

// The drawing of the keyframe at `frame` (its loose shapes).
CPicShape* Drawing(CPicLayer* layer, int frame)
{
    // Frames count from 0, and a frame is itself a shape that can be drawn on, so the keyframe is
    // returned as it is. On a layer made with durations {12, 12}, frame 0 is the first keyframe
    // and frame 12 the second.
    return layer->FindFrame(frame);
}

// A layer on top of the page with keyframes of the given durations.
CPicLayer* AddLayer(CDocumentPage* page, const char16_t* name, const std::vector<int>& durations)
{
    // Each duration makes one more keyframe after the last, so the start frames are the running
    // sums: {4, 5, 1} puts keyframes at 0, 4 and 9. Layers stack in the order they are added, so a
    // later call draws over an earlier one. The layer joins the page before its keyframes are
    // made.
    auto* layer = new CPicLayer;
    page->GetContent()->AddChild(layer, CPicObj::kLast);
    layer->SetName(name, false);
    for (int d : durations)
        layer->Create()->SetDuration(d);
    return layer;
}

// The page's first layer (a new document's "Layer 1"), renamed, with
// keyframes of the given durations.
CPicLayer* FirstLayer(CDocumentPage* page, const char16_t* name, const std::vector<int>& durations)
{
    CPicLayer* layer = page->GetContent()->GetLayerFromIndex(0);
    layer->SetName(name, false);
    // The first layer already has a keyframe at frame 0, so that one is only resized and new ones
    // are made from the second duration on. The list must therefore hold at least one duration, as
    // the first is read without a test.
    layer->FindFrame(0)->SetDuration(durations[0]);
    for (size_t i = 1; i < durations.size(); ++i)
        layer->Create()->SetDuration(durations[i]);
    return layer;
}

// Makes a symbol and puts it at the end of the library, so the library's order is the order of the
// calls. The page that is returned is what instances attach to, and callers draw on its layer 0. A
// symbol that holds instances of another has to be built after that other one.
CDocumentPage* AddSymbol(CSketchDoc& doc, const char16_t* name, int type)
{
    auto* page = new CDocumentPage(&doc);
    page->Create(&doc, true);
    page->SetSymbolType(type);
    page->SetLabel(name);
    CDocumentPage* last = doc.GetFirstSymbol();
    // Walks to the last symbol, because AddSymbol is told which page the new one follows. In a
    // document without symbols, last stays null and the new page becomes the first.
    while (last && last->GetNextPage())
        last = last->GetNextPage();
    doc.AddSymbol(page, last, false);
    return page;
}

// Two layers: a stroked rectangle that changes at a second keyframe, and a
// circle and a bar filled with gradients. Published uncompressed for
// version 10.
// Version 10 on its shipped player library: the document names its target,
// so that opening it never moves it to another player.
void TargetPlayer10(CSketchDoc& doc)
{
    doc.WritePublishProfileInt(u"Vector", u"Version", 10);
    doc.WritePublishProfileString(u"Vector", u"External Player", CString(u"KestoPlayer10"));
}

// The two layers cover the same 24 frames: two keyframes of 12 in the first, one of 24 in the
// second. So the red box gives way to the blue one at frame 12 while the gradients stay on show.
void BuildShapes(CSketchDoc& doc)
{
    CDocumentPage* scene = doc.GetFirstPage();
    CPicLayer* back = FirstLayer(scene, u"Boxes", {12, 12});
    const SHAPE_FILL red = Solid(0xFFCC2222);
    const SHAPE_FILL blue = Solid(0xFF2255CC);
    const SHAPE_LINE black = Stroke(0xFF000000, 60);
    AddRect(Drawing(back, 0), Px(40, 40, 240, 160), &red, &black);
    AddRect(Drawing(back, 12), Px(60, 60, 300, 200), &blue, &black);

    CPicLayer* round = AddLayer(scene, u"Gradients", {24});
    // Each gradient is given the same pixel rectangle as the shape it fills further down. Move the
    // two together, or the ramp will no longer line up with the shape's edges.
    const SHAPE_FILL radial = Gradient(SHAPE_FILL::fillRadialGradient, 320, 40, 500, 220, 0xFFFFFFFF, 0xFF118833);
    const SHAPE_FILL linear = Gradient(SHAPE_FILL::fillLinearGradient, 40, 260, 500, 340, 0xFFFFCC00, 0xFF993300);
    const SHAPE_LINE green = Stroke(0xFF004400, 40);
    AddOval(Drawing(round, 0), Px(320, 40, 500, 220), &radial, &green);
    AddRect(Drawing(round, 0), Px(40, 260, 500, 340), &linear);

    TargetPlayer10(doc);
    doc.WritePublishProfileInt(u"Vector", u"Compress Movie", 0);
}

// A striped picture seen through a circle on a mask layer.
void BuildMask(CSketchDoc& doc)
{
    CDocumentPage* scene = doc.GetFirstPage();
    CPicLayer* content = FirstLayer(scene, u"Stripes", {1});
    const SHAPE_FILL colours[] = {Solid(0xFF3366CC), Solid(0xFFFFCC33)};
    CPicShape* stripes = Drawing(content, 0);
    // Eight stripes of 40 pixels, side by side from x 100 to 420, with the colours taken by i % 2.
    // They reach past the circle of the mask, which spans x 150 to 400, so stripes fill the whole
    // of it.
    for (int i = 0; i < 8; ++i)
        AddRect(stripes, Px(100 + 40 * i, 50, 140 + 40 * i, 350), &colours[i % 2]);

    CPicLayer* mask = AddLayer(scene, u"Window", {1});
    const SHAPE_FILL black = Solid(0xFF000000);
    AddOval(Drawing(mask, 0), Px(150, 75, 400, 325), &black);
    // What the circle covers, 250 pixels across, is what shows of the stripes on the layer below.
    // The black fill only marks the area and is not seen in the movie.
    mask->SetClipper(true, true);
    TargetPlayer10(doc);
}

// A box movie clip with a drop shadow and a blur of 10 pixels, as the
// Properties panel's Filters section gives it. Version 10.
void BuildFilters(CSketchDoc& doc)
{
    // The box is drawn around the symbol's own origin, from -50 to 50 and -25 to 25. The
    // instance's translation is therefore where its centre lands.
    CDocumentPage* box = AddSymbol(doc, u"Box", CDocumentPage::kMovieClip);
    const SHAPE_FILL red = Solid(0xFFCC2222);
    AddRect(Drawing(box->GetContent()->GetLayerFromIndex(0), 0), Px(-50, -25, 50, 25), &red);

    CDocumentPage* scene = doc.GetFirstPage();
    CPicLayer* layer = FirstLayer(scene, u"Box", {1});
    auto* instance = new CPicSymbol(false);
    layer->FindFrame(0)->AddChild(instance, CPicObj::kLast);
    instance->Attach(box);
    // In this code, instances of movie clip symbols are given 2 and the instance of the button
    // symbol is given 1, so the value has to go with the type the symbol was made with.
    instance->SetBehavior(2);
    MATRIX at;
    MatrixIdentity(&at);
    at.tx = 275 * kTwip;
    at.ty = 200 * kTwip;
    instance->SetMatrix(&at);
    CDropShadowEffect shadow;
    CBlurEffect blur;
    blur.SetBlurX(10);
    blur.SetBlurY(10);
    // The list holds the addresses of two effects that are locals, so it is of use only within
    // this function. The shadow keeps the values its constructor gives it, and only the blur is
    // changed. The order of the list, shadow and then blur, is the order handed to the instance.
    CObList filters;
    filters.AddTail(&shadow);
    filters.AddTail(&blur);
    instance->ChangeGraphicEffectsList(&filters, false, false, -1, -1);
    TargetPlayer10(doc);
}

// A box movie clip as the Properties panel's colour effect, display and 3D
// sections leave it: tinted 50 % red, blended by multiplying, 100 pixels
// back in z. Version 10.
void BuildEffects(CSketchDoc& doc)
{
    CDocumentPage* box = AddSymbol(doc, u"Box", CDocumentPage::kMovieClip);
    const SHAPE_FILL blue = Solid(0xFF2255CC);
    AddRect(Drawing(box->GetContent()->GetLayerFromIndex(0), 0), Px(-50, -25, 50, 25), &blue);

    CDocumentPage* scene = doc.GetFirstPage();
    CPicLayer* layer = FirstLayer(scene, u"Box", {1});
    auto* instance = new CPicSymbol(false);
    layer->FindFrame(0)->AddChild(instance, CPicObj::kLast);
    instance->Attach(box);
    instance->SetBehavior(2);
    MATRIX at;
    MatrixIdentity(&at);
    at.tx = 275 * kTwip;
    at.ty = 200 * kTwip;
    instance->SetMatrix(&at);
    SRGB red;
    red.all = 0xFFFF0000;
    instance->SetColorEffectTint(50, red, 0);
    instance->SetBlendMode(3);
    Matrix3D back;
    // The 3D move is in twips like the 2D one, so 100 pixels are 2000 units along z. Its x and y
    // are 0, so it adds nothing to the place the 2D matrix gives the box at (275, 200).
    back.move(0, 0, 100 * kTwip);
    instance->Concat3DMatrix(back, true);
    TargetPlayer10(doc);
}

// A ball, a graphic symbol, moving across the stage in a classic tween.
void BuildTween(CSketchDoc& doc)
{
    CDocumentPage* ball = AddSymbol(doc, u"Ball", CDocumentPage::kGraphic);
    CPicLayer* ballLayer = ball->GetContent()->GetLayerFromIndex(0);
    const SHAPE_FILL orange = Solid(0xFFFF8800);
    const SHAPE_LINE brown = Stroke(0xFF663300, 40);
    AddOval(Drawing(ballLayer, 0), Px(-30, -30, 30, 30), &orange, &brown);

    CDocumentPage* scene = doc.GetFirstPage();
    CPicLayer* layer = FirstLayer(scene, u"Ball", {20, 1});
    // The tween needs the same symbol in both keyframes, a start pose and an end pose. The ball's
    // centre goes from x 60 at frame 0 to x 490 at frame 20, which is 430 pixels in 20 steps, or
    // 21.5 a frame when they are even; y stays at 200.
    for (int frame : {0, 20}) {
        auto* instance = new CPicSymbol(false);
        layer->FindFrame(frame)->AddChild(instance, CPicObj::kLast);
        instance->Attach(ball);
        MATRIX at;
        MatrixIdentity(&at);
        at.tx = (frame == 0 ? 60 : 490) * kTwip;
        at.ty = 200 * kTwip;
        instance->SetMatrix(&at);
    }
    // The tween belongs to the keyframe it starts from. The keyframe at frame 20 holds only the
    // end pose, which is why its duration is a single frame.
    layer->FindFrame(0)->SetKeyMode(CPicFrame::kClassicTween);
}

// A small checkered picture (a bitmap item made in code) placed twice: as it
// is, and turned and enlarged. Published uncompressed for version 10 with
// the item's lossless setting.
void BuildBitmap(CSketchDoc& doc)
{
    constexpr int kSide = 16;
    SBitmap pixels;
    pixels.Create(SBitmapCore::format32, kSide, kSide, nullptr);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Dividing by 4 groups the pixels into squares of 4 by 4, and the parity of the sum
            // picks the colour. Pixel (5, 2) gives 1 + 0 = 1 and is blue; pixel (5, 6) gives 1 + 1
            // = 2 and is yellow. The picture is thus 4 by 4 squares.
            const uint32_t colour = ((x / 4 + y / 4) & 1) ? 0xFF2255CC : 0xFFFFCC33;
            // The row start comes from rowBytes and not from the width, so the loop holds whether
            // or not rows are padded. Each pixel takes 4 bytes in this format.
            std::memcpy(pixels.bits + y * pixels.rowBytes + x * 4, &colour, 4);
        }
    // New media items name their content after the clock: a fixed clock
    // keeps the example's files the same each time it is written.
    int64_t (*clock)() = CMediaElem::s_clock;
    CMediaElem::s_clock = [] { return int64_t{0}; };
    auto* item = new CMediaBits;
    item->CreateBits(&doc, &pixels, true);
    // The clock is one static shared by all media items, so it is put back as soon as the item
    // exists. A return added between the swap and this line would leave the fixed clock in place
    // for later documents.
    CMediaElem::s_clock = clock;
    item->compressionKind = CMediaBits::kLossless;

    CDocumentPage* scene = doc.GetFirstPage();
    CPicLayer* layer = FirstLayer(scene, u"Pictures", {1});
    // The entries are 16.16 fixed point, with the translation in twips. In the second matrix
    // 0x29913 is about 2.598, which is 3 times the cosine of 30 degrees, and 0x18000 is 1.5, which
    // is 3 times its sine. The two sine entries have opposite signs, which makes it a turn and not
    // a skew.
    const MATRIX placements[] = {
        {0x10000, 0, 0, 0x10000, 60 * kTwip, 60 * kTwip},
        // Turned by 30 degrees and three times as large.
        {0x29913, 0x18000, -0x18000, 0x29913, 300 * kTwip, 80 * kTwip},
    };
    for (const MATRIX& m : placements) {
        auto* instance = static_cast<CPicBitmap*>(item->MakePicObj());
        layer->FindFrame(0)->AddChild(instance, CPicObj::kLast);
        instance->matrix = m;
    }
    TargetPlayer10(doc);
    doc.WritePublishProfileInt(u"Vector", u"Compress Movie", 0);
}

// A tone made in code: a sine of `hz` for `samples` samples of 16-bit mono
// at the format's rate.
CAuthorSound MakeTone(uint16_t format, uint32_t samples, double hz)
{
    CAuthorSound tone;
    tone.format = format;
    tone.nSamples = samples;
    // Two bytes a sample, since the tones are 16-bit mono. A format with another sample size or
    // with two channels would need a different length here and a different step in the loop.
    tone.dataLen = samples * 2;
    tone.samples = CSampleBuffer::Create(tone.dataLen);
    for (uint32_t i = 0; i < samples; ++i) {
        // The fade falls in a straight line from 1 at the first sample to nearly 0 at the last, so
        // the tone ends without a click. Half way through the peak is 4500. The peak never passes
        // 9000, well inside 16 bits. With no samples the loop does not run and nothing is divided
        // by zero.
        const double fade = 1.0 - static_cast<double>(i) / samples;
        // Rate() is asked of the tone itself, so its format has to be set before this loop. The
        // pitch then stays at hz whichever format the caller picks.
        const auto v = static_cast<int16_t>(std::lround(9000 * fade * std::sin(2 * M_PI * hz * i / tone.Rate())));
        std::memcpy(tone.Data() + i * 2, &v, 2);
    }
    return tone;
}

// Makes a library item from the tone and returns it for a keyframe to play. It does not touch the
// media clock, so a caller that wants the same files on each run must have the fixed clock in
// place before the call.
CMediaSound* AddSound(CSketchDoc& doc, const char16_t* name, const CAuthorSound& tone)
{
    auto* sound = new CMediaSound;
    sound->SetLabel(name);
    sound->CreateSound(&doc, &tone);
    return sound;
}

// Puts a named instance on the keyframe at the given frame, with the symbol's origin at (x, y)
// pixels. The name is what scripts and the movie's parent clip know it by. The behaviour must suit
// the symbol: the calls here pass 2 for movie clips and 1 for the button.
CPicSymbol* PlaceSymbol(CPicLayer* layer, int frame, CDocumentPage* page, int behavior, const char16_t* name,
                        int x, int y)
{
    auto* instance = new CPicSymbol(false);
    layer->FindFrame(frame)->AddChild(instance, CPicObj::kLast);
    instance->Attach(page);
    instance->SetBehavior(behavior);
    instance->SetInstanceName(name);
    MATRIX at;
    MatrixIdentity(&at);
    at.tx = x * kTwip;
    at.ty = y * kTwip;
    instance->SetMatrix(&at);
    return instance;
}

// Media in a movie: a car clip holding two named wheel clips, a four-state
// button that clicks when pressed, a chime started by the first keyframe
// (kept raw), a hum streamed with the timeline, an embedded video of
// synthetic frames, a star exported for scripts and a sign imported from
// another movie. Published uncompressed for version 10 (ActionScript 3, as
// every opened document).
void BuildMedia(CSketchDoc& doc)
{
    // The fixed clock stays in place for nearly the whole build, because the sounds and the video
    // are made at different points of it. It is put back after the last of them, and there is no
    // return in between.
    int64_t (*clock)() = CMediaElem::s_clock;
    CMediaElem::s_clock = [] { return int64_t{0}; };

    // The wheel is made before the car, as the car's keyframe holds two instances of it. The
    // wheels sit at x 50 and -50 on the body's lower edge at y 10. With the car placed at (150,
    // 300), the front wheel's centre ends up at (200, 310) on the stage.
    CDocumentPage* wheel = AddSymbol(doc, u"Wheel", CDocumentPage::kMovieClip);
    const SHAPE_FILL black = Solid(0xFF222222);
    AddOval(Drawing(wheel->GetContent()->GetLayerFromIndex(0), 0), Px(-20, -20, 20, 20), &black);
    CDocumentPage* car = AddSymbol(doc, u"Car", CDocumentPage::kMovieClip);
    CPicLayer* body = car->GetContent()->GetLayerFromIndex(0);
    const SHAPE_FILL red = Solid(0xFFCC2222);
    AddRect(Drawing(body, 0), Px(-80, -40, 80, 10), &red);
    PlaceSymbol(body, 0, wheel, 2, u"front", 50, 10);
    PlaceSymbol(body, 0, wheel, 2, u"back", -50, 10);

    CDocumentPage* play = AddSymbol(doc, u"Play", CDocumentPage::kButton);
    CPicLayer* states = play->GetContent()->GetLayerFromIndex(0);
    // A button's first four frames are its up, over, down and hit states. The layer already has a
    // keyframe for the first, so that one is cut to a single frame and the loop makes the other
    // three.
    states->FindFrame(0)->SetDuration(1);
    const uint32_t colours[] = {0xFF2255CC, 0xFF3377EE, 0xFF113399, 0xFF000000};
    for (int state = 0; state < 4; ++state) {
        if (state > 0)
            states->Create()->SetDuration(1);
        const SHAPE_FILL fill = Solid(colours[state]);
        AddRect(Drawing(states, state), Px(0, 0, 100, 40), &fill);
    }
    // Durations {2, 1, 1} put keyframes at 0, 2 and 3. Frame 2 is the down state, so the click
    // sounds on a press and not on roll-over, and the keyframe at 3 keeps the sound out of the hit
    // state.
    CPicLayer* clicks = AddLayer(play, u"Sounds", {2, 1, 1});
    CMediaSound* click = AddSound(doc, u"Click", MakeTone(0x06, 2205, 1200.0));
    clicks->FindFrame(2)->SetSound(click);
    clicks->FindFrame(2)->SetSoundSyncMode(CSoundFrameData::kEvent);

    CDocumentPage* star = AddSymbol(doc, u"Star", CDocumentPage::kMovieClip);
    const SHAPE_FILL gold = Solid(0xFFFFCC00);
    AddOval(Drawing(star->GetContent()->GetLayerFromIndex(0), 0), Px(-15, -15, 15, 15), &gold);
    // Exporting keeps the star in the movie although no instance of it is on the stage; a symbol
    // that is neither placed nor exported is left out. Scripts find it by the identifier.
    CLinkageProps* exported = star->GetLinkageProps();
    exported->SetLinkageType(CLinkageProps::kExported);
    exported->SetExportType(CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame);
    exported->SetIdentifier(u"Star");

    // The sign has no drawing here. As an imported symbol it stands for the one that shared.swf
    // exports under the same identifier, so the identifier has to match the name used in that
    // movie.
    CDocumentPage* sign = AddSymbol(doc, u"Sign", CDocumentPage::kMovieClip);
    CLinkageProps* imported = sign->GetLinkageProps();
    imported->SetLinkageType(CLinkageProps::kImported);
    imported->SetIdentifier(u"Sign");
    imported->SetURL(u"shared.swf", false);

    CMediaSound* chime = AddSound(doc, u"Chime", MakeTone(0x0A, 11025, 880.0));
    chime->exportCompression = CMediaSound::kRaw;
    chime->exportOptions = 0x0A;
    CMediaSound* hum = AddSound(doc, u"Hum", MakeTone(0x0E, 44100, 220.0));

    auto* video = new CMediaVideoStream(CMediaVideoStream::kSpark);
    video->SetLabel(u"Waves");
    // The frames must go in by index. Only the first is a key frame that can be decoded by itself;
    // the others hold changes against the picture before them.
    for (int i = 0; i < 12; ++i) {
        const std::vector<uint8_t> frame = FromHex(kWavesFrames[i]);
        video->Attach(CMediaVideoStream::kVideoList, frame.data(), static_cast<int32_t>(frame.size()), 1,
                      i == 0 ? CMediaVideoStream::kKeyFrame : CMediaVideoStream::kNoFlags);
    }
    // Attach is handed only bytes, so the picture's size is set by hand before the stream is
    // created. It has to agree with the 64 by 48 pixels the frames were encoded at.
    video->width = 64;
    video->height = 48;
    video->CreateVideoStream(&doc);

    // Every layer of the scene is 12 frames long, the same as the number of video frames, so the
    // clip plays through once in one pass of the timeline.
    CDocumentPage* scene = doc.GetFirstPage();
    CPicLayer* cars = FirstLayer(scene, u"Car", {12});
    PlaceSymbol(cars, 0, car, 2, u"car", 150, 300);
    CPicLayer* buttons = AddLayer(scene, u"Button", {12});
    PlaceSymbol(buttons, 0, play, 1, u"play", 400, 40);
    CPicLayer* imports = AddLayer(scene, u"Sign", {12});
    PlaceSymbol(imports, 0, sign, 2, u"sign", 450, 300);
    CPicLayer* videos = AddLayer(scene, u"Video", {12});
    auto* screen = static_cast<CPicVideoStream*>(video->MakePicObj());
    videos->FindFrame(0)->AddChild(screen, CPicObj::kLast);
    screen->SetInstanceName(u"waves");
    CPicLayer* chimes = AddLayer(scene, u"Chime", {12});
    chimes->FindFrame(0)->SetSound(chime);
    chimes->FindFrame(0)->SetSoundSyncMode(CSoundFrameData::kEvent);
    CPicLayer* hums = AddLayer(scene, u"Hum", {12});
    hums->FindFrame(0)->SetSound(hum);
    // A streamed sound is tied to the frames it lies on, so the hum plays along the 12 frames of
    // its keyframe. The chime, an event sound, is only started by its keyframe and then runs by
    // its own clock.
    hums->FindFrame(0)->SetSoundSyncMode(CSoundFrameData::kStream);

    CMediaElem::s_clock = clock;
    TargetPlayer10(doc);
    doc.WritePublishProfileInt(u"Vector", u"Compress Movie", 0);
}

// A text field of `type` at a point (pixels) in the first style of a new
// field, in the sans-serif fixture face at `points`.
CPicText* AddText(CPicLayer* layer, int type, const std::u16string& content, int x, int y, int width, int points)
{
    auto* text = new CPicText(0);
    text->SetTextType(type);
    // The style is reached through the first glyph record, which a new field is taken to have even
    // without text. The text is then inserted with that same style index, so it takes on the font,
    // size and colour set here.
    CTextStyle& style = text->styles[size_t(text->glyphs[0].styleIndex)];
    style.StyleSetFont(u"NimbusSans-Regular");
    // Font sizes are in twentieths of a point: 28 points are stored as 560. The size is kept in
    // two fields, and both get the same value.
    style.size = uint16_t(points * 20);
    style.bitmapSize = int16_t(points * 20);
    style.color.all = 0xFF202060;
    text->InsertValidWideChars(content.c_str(), int(content.size()), text->glyphs[0].styleIndex);
    // The frame is width pixels wide and one and a half times the font size high, as 30 twips
    // stand against 20 a point. For 28 points that is 840 twips, or 42 pixels, enough for one
    // line.
    text->frameRect = SRECT{0, width * 20, 0, points * 30};
    text->matrix = MATRIX{fixed1, 0, 0, fixed1, x * 20, y * 20};
    // Marks the whole text as changed and then lays it out. This comes after the styles, the text
    // and the frame are set, since the layout is worked out from them. A caller that changes a
    // style afterwards in a way that moves glyphs has to do both steps again.
    text->InvalChars(0, 0xffff);
    text->Compose(false);
    layer->FindFrame(0)->AddChild(text, CPicObj::kLast);
    return text;
}

// Texts in a movie: a static title in an embedded face, a selectable static
// line, a vertical column, a named dynamic text, an input
// field, an HTML text and an anti-aliased caption.
// Where the Import example's image files are made before the import: a
// folder of its own beside the root, moved into the document folder once
// the document is saved there (a folder document replaces what its folder
// held).
std::filesystem::path& ImportSourcesFolder()
{
    // Empty until WriteExamples gives it a value. It is returned by reference so that the writer
    // can assign it, the Import builder can read it and MoveImportSources can rename what it
    // names, without a parameter that the other builders would have no use for.
    static std::filesystem::path folder;
    return folder;
}

// An empty buffer counts as a failure, so an encoder that gave nothing is caught here as well as a
// write that went wrong. An older file at the path is cut to nothing first.
bool WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return !bytes.empty() && out.good();
}

// The two sound files of the Import example: half a second of a 440 Hz tone
// fading out, as a 22.05 kHz 16-bit mono WAVE file and as a 32 kbit/s MP3
// file of the same rate.
bool WriteImportSounds(const std::filesystem::path& sources)
{
    constexpr int kRate = 22050, kFrames = kRate / 2;
    CAuthorSound tone;
    tone.Init();
    // The format has to agree with kRate. The samples below are calculated from kRate, while
    // WaveBytes is given only the tone and so has to take the rate from its format.
    tone.format = static_cast<uint16_t>(2 << 2 | soundformat::k16Bit);
    tone.nSamples = kFrames;
    tone.samples = CSampleBuffer::Create(kFrames * 2);
    if (!tone.samples)
        return false;
    auto* samples = reinterpret_cast<int16_t*>(tone.Data());
    // The level falls from 14000 in a straight line towards 0 and is about 7000 half way. It stays
    // inside 16 bits throughout.
    for (int i = 0; i < kFrames; ++i)
        samples[i] = static_cast<int16_t>(14000.0 * (kFrames - i) / kFrames * std::sin(2 * M_PI * 440 * i / kRate));
    if (!WriteBytes(sources / "tone.wav", WAVExport::WaveBytes(tone)))
        return false;
    CAuthorSound chosen;
    // The encoder writes the format it settles on into chosen, and a format of 0 is taken as a
    // refusal. The output is read only after Flush: MP3 at this rate works in frames of 576
    // samples, and 11025 samples are 19 whole frames and 81 samples, so the end of the tone is
    // still waiting when Compress returns.
    CMp3Comp encoder(&chosen, &tone, 4, 9, true);
    if (chosen.format == 0 || !encoder.Compress(samples, kFrames) || !encoder.Flush())
        return false;
    return WriteBytes(sources / "tone.mp3", encoder.Output());
}

// The video file of the Import example: the Waves frames at 24 a second
// with the MP3 tone beside them, one audio message per MP3 frame.
bool WriteImportClip(const std::filesystem::path& sources)
{
    // Reads back the MP3 file that WriteImportSounds wrote into the same folder, so it has to run
    // after it. When that file is missing the buffer is empty and the function fails before it
    // makes the clip.
    std::ifstream in(sources / "tone.mp3", std::ios::binary);
    const std::vector<uint8_t> mp3((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    GorvikFile file;
    if (mp3.empty() || !file.Open((sources / "clip.flv").u16string().c_str(), true))
        return false;
    bool ok = true;
    size_t at = 0;
    int64_t samples = 0;
    for (int i = 0; i < 12; ++i) {
        // Each time stamp is worked out from the frame number and not added up, so the rounding
        // does not grow: 0, 41, 83, 125 and so on to 458 milliseconds for the last frame.
        const int time = i * 1000 / 24;
        const std::vector<uint8_t> frame = FromHex(kWavesFrames[i]);
        // After a failed write, ok stays false and the && keeps later messages from being written.
        // The loop still runs to its end, so the file is closed in one place.
        ok = ok && file.WriteVideoMessage(time, GorvikFile::kCodecSpark,
                                          i == 0 ? GorvikFile::kKeyFrame : GorvikFile::kInterFrame, frame.data(),
                                          static_cast<int>(frame.size()));
        // The MP3 frames that begin before the next video frame: MP3, 22 kHz,
        // 16-bit, mono.
        CMpegHeader header;
        // The tests build on one another: four bytes for a header, a header that parses, a length
        // above 0 so that the loop moves on, and the whole frame within the buffer. The last test
        // keeps sound in step with the picture. One frame is 576 samples, about 26 ms, so before
        // the video frame at 41 ms the frames at 0 and 26 go in and the one at 52 waits. Sound
        // that begins at 500 ms or later is left out.
        while (at + 4 <= mp3.size() && header.Parse(mp3.data() + at, 4) && header.FrameLength() > 0 &&
               at + static_cast<size_t>(header.FrameLength()) <= mp3.size() && samples * 1000 / 22050 < (i + 1) * 1000 / 24) {
            ok = ok && file.WriteAudioMessage(static_cast<int>(samples * 1000 / 22050), 0x2A, mp3.data() + at,
                                              header.FrameLength());
            at += static_cast<size_t>(header.FrameLength());
            samples += header.SamplesPerFrame();
        }
    }
    file.Close();
    return ok;
}

// Writes the image and sound files of the Import example into its "sources"
// folder: a flat, half-transparent PNG, a JPEG photo (a soft pattern of
// colours), a GIF of three frames a tenth of a second each, and a tone as a
// WAVE and as an MP3 file.
bool WriteImportSources(const std::filesystem::path& sources)
{
    std::filesystem::create_directories(sources);
    CBitBuffer alpha;
    if (!alpha.CreateBits(120, 80))
        return false;
    for (int32_t y = 0; y < alpha.height(); ++y)
        for (int32_t x = 0; x < alpha.width(); ++x)
            alpha.Row(y)[x] = 0x80004080;  // blue-green at half alpha, premultiplied
    alpha.SetHasAlpha(true);
    PNGExport png;
    if (!png.ExportFromBitBuffer(&alpha, CString::FromUtf8((sources / "alpha.png").string())))
        return false;

    CBitBuffer photo;
    if (!photo.CreateBits(160, 120))
        return false;
    for (int32_t y = 0; y < photo.height(); ++y)
        for (int32_t x = 0; x < photo.width(); ++x) {
            // 128 plus or minus 127 stays between 1 and 255. Each channel therefore fits its byte
            // and cannot spill into its neighbour when the three are shifted together below. The
            // different steps in x and y give slow waves in each colour.
            const auto r = static_cast<uint32_t>(128 + 127 * std::sin(x * 0.11));
            const auto g = static_cast<uint32_t>(128 + 127 * std::sin(y * 0.07 + x * 0.03));
            const auto b = static_cast<uint32_t>(128 + 127 * std::cos((x + y) * 0.05));
            photo.Row(y)[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    JPEGExport jpeg(80, false);
    if (!jpeg.ExportFromBitBuffer(&photo, CString::FromUtf8((sources / "photo.jpg").string())))
        return false;

    SColorTable table{};
    table.n = 4;
    table.colors[0].all = 0xFFFF3300;
    table.colors[1].all = 0xFF33CC00;
    table.colors[2].all = 0xFF0033FF;
    table.colors[3].all = 0xFFFFFFFF;
    CBitBuffer frames[3];
    for (int i = 0; i < 3; ++i) {
        if (!frames[i].CreateBits(40, 40, 8, &table))
            return false;
        // Draws a cross in colour i on the ground colour 3. For i = 1 these are the columns 10 to
        // 19 and the rows 10 to 19, so the cross moves down and right by 10 pixels from one frame
        // to the next and its colour changes with it.
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 40; ++x)
                frames[i].Row8(y)[x] = static_cast<uint8_t>(x / 10 == i || y / 10 == i ? i : 3);
    }
    CFile file((sources / "anim.gif").u16string().c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
    GifStreamFile stream(&file);
    GifWriter writer(&stream);
    // The GIF is written in the order the format lays down: header with the size and colours of
    // the first frame, loop count, frames, end mark. The frames share one size and one colour
    // table, so the header made from the first holds for the others.
    if (!writer.EncodeHeader(&frames[0], false, 3, true))
        return false;
    writer.transparentIndex = -1;
    // A loop count of 0 means that the animation repeats without end. The delay given with each
    // frame below is in hundredths of a second, so 10 is a tenth.
    writer.EncodeLoopCount(0);
    for (CBitBuffer& frame : frames)
        writer.WriteOpaqueFrame(&frame, 10);
    const bool written = writer.EncodeEnd();
    file.Close();
    // The order matters, and && keeps it: the clip is made from the MP3 file that the sounds step
    // writes. If the GIF or the sounds fail, the later steps are not tried and the whole set
    // counts as failed.
    return written && WriteImportSounds(sources) && WriteImportClip(sources);
}

// Images imported through the import dispatcher: a half-transparent PNG
// (stored lossless) and a JPEG photo (kept as its file's bytes) on one
// layer, an animated GIF as three keyframes of bitmaps on another. The
// image files lie in the example's "sources" folder, and the items name
// them relative to the document. A tone imported from a WAVE and from an
// MP3 file plays on a third layer; an FLV clip of H.263 frames and MP3
// sound is embedded on a fourth, its span grown to the clip's frames.
// Published uncompressed for version 10.
void BuildImport(CSketchDoc& doc)
{
    const std::filesystem::path& sources = ImportSourcesFolder();
    // Leaves before the clock is swapped and before anything is added to the document, so there is
    // nothing to undo. An empty folder name means that no caller has set one.
    if (sources.empty() || !WriteImportSources(sources))
        return;
    int64_t (*clock)() = CMediaElem::s_clock;
    CMediaElem::s_clock = [] { return int64_t{0}; };
    CDocumentPage* scene = doc.GetFirstPage();
    CPicLayer* pictures = FirstLayer(scene, u"Pictures", {9});
    CPicLayer* animation = AddLayer(scene, u"Animation", {1});
    // The file names do more than find the files. The loops below compare them with the labels of
    // the imported items to tell which item came from which file, and build the relative source
    // paths from them.
    const struct {
        const char* file;
        CPicLayer* layer;
        MATRIX at;
    } files[] = {
        {"photo.jpg", pictures, {0x10000, 0, 0, 0x10000, 40 * kTwip, 40 * kTwip}},
        {"alpha.png", pictures, {0x10000, 0, 0, 0x10000, 140 * kTwip, 100 * kTwip}},
        {"anim.gif", animation, {0x10000, 0, 0, 0x10000, 400 * kTwip, 60 * kTwip}},
    };
    for (const auto& f : files) {
        CPicFrame* frame = f.layer->FindFrame(0);
        // The import puts its result on the keyframe it is given and nothing is returned here that
        // names the new objects. That is why the layer is searched afterwards. The GIF makes
        // further keyframes, so the search goes over all of them and not just the first.
        ImportFile(CString::FromUtf8((sources / f.file).string()), 2, scene, frame);
        // Every instance the file made, on every keyframe of its layer.
        for (CPicObj* key = f.layer->GetFirstChild(); key; key = key->GetNext())
            for (CPicObj* child = key->GetFirstChild(); child; child = child->GetNext()) {
                auto* instance = static_cast<CPicBitmap*>(child);
                // The cast above comes before the type is known, so the pointer must not be used
                // until this test has passed. Objects that are not bitmaps, or that hold no bits,
                // are left alone.
                if (!child->IsPicBitmap() || !instance->GetHeldBits())
                    continue;
                instance->Select(false, false);
                // The photo and the PNG share a layer. When the PNG's turn comes the photo is
                // found again, and without this test it would be moved from (40, 40) to (140, 100)
                // on top of it. The animation layer needs no such test, as everything on it came
                // from the GIF.
                if (f.layer == pictures && instance->GetHeldBits()->GetLabel() != CString::FromUtf8(f.file))
                    continue;
                instance->matrix = f.at;
                CMediaBits* item = instance->GetHeldBits();
                CString source;
                item->GetSourceFilePath(source);
                // The files lie in a temporary folder now and are moved to "sources" beside the
                // document after the save, so the path given at import would soon lead nowhere. An
                // item that already has a relative path is skipped, and so is one with no path at
                // all.
                if (!source.IsEmpty() && source.Find(u"sources/") != 0)
                    item->SetFullPathName((u"sources/" + CString::FromUtf8(f.file)).GetString(), false);
            }
    }
    // The tone on the first frame as a WAVE file's samples and on the
    // sixth as an MP3 file's bytes, event sounds of a layer of their own.
    CPicLayer* sounds = AddLayer(scene, u"Sounds", {5, 4});
    // The layer's durations {5, 4} put its keyframes at 0 and 5, and the frame numbers here must
    // name those two. The total of 9 frames matches the pictures layer.
    const struct {
        const char* file;
        int frame;
    } tones[] = {{"tone.wav", 0}, {"tone.mp3", 5}};
    for (const auto& t : tones) {
        const CString name = CString::FromUtf8(t.file);
        ImportFile(CString::FromUtf8((sources / t.file).string()), 2, scene, sounds->FindFrame(t.frame));
        // The new item is looked up by its label among all media of the document and then set on
        // the keyframe by hand. The type is tested before the cast to a sound.
        for (CMediaElem* item = MediaDocument::GetFirstMedia(&doc); item; item = item->nextMedia)
            if (item->IsMediaSound() && item->GetLabel() == name) {
                item->SetFullPathName((u"sources/" + name).GetString(), false);
                sounds->FindFrame(t.frame)->SetSound(static_cast<CMediaSound*>(item));
            }
    }
    // The clip as the video import wizard embeds it: its sound kept in the
    // video, an instance on the timeline.
    CPicLayer* videos = AddLayer(scene, u"Video", {1});
    // The import is driven by the answers its wizard would collect, kept under string keys. The
    // clip's own answers form a collection nested under the key "clip". Asking for an expanded
    // timeline is what lets the layer start with a single frame.
    CWizardDataCollection answers;
    answers.ReplaceNumber("deploymethod", CVideoImport::kDeployEmbed);
    answers.ReplaceNumber("audiotrack", CVideoImport::kAudioIntegrated);
    answers.ReplaceNumber("importinto", CVideoImport::kImportIntoTimeline);
    answers.ReplaceNumber("expandtimeline", 1);
    CWizardDataCollection clip;
    clip.ReplaceString("clipname", "clip");
    answers.ReplaceCollection("clip", clip);
    CVideoImport::DeployEmbeddedVideoFileEx(doc, videos->FindFrame(0), CString::FromUtf8((sources / "clip.flv").string()),
                                            &answers);
    // The clip is the one video this document imports, so every video stream found is it and no
    // label has to be compared.
    for (CMediaElem* item = MediaDocument::GetFirstMedia(&doc); item; item = item->nextMedia)
        if (item->IsMediaVideoStream())
            item->SetFullPathName(u"sources/clip.flv", false);
    // The first child is null when the import placed nothing on the keyframe, and then there is no
    // instance to name.
    if (CPicObj* clip = videos->FindFrame(0)->GetFirstChild()) {
        clip->Select(false, false);
        static_cast<CPicVideoStream*>(clip)->SetInstanceName(u"clip");
    }
    // Put back after the last import, since each of them makes media items that are named after
    // the clock.
    CMediaElem::s_clock = clock;
    doc.WritePublishProfileInt(u"Vector", u"Version", 10);
    doc.WritePublishProfileInt(u"Vector", u"Compress Movie", 0);
}

// Each field goes on the same keyframe, spaced down the stage so that none covers another. AddText
// gives all of them one look, and what sets a field apart is changed afterwards on the object it
// returns.
void BuildText(CSketchDoc& doc)
{
    CDocumentPage* scene = doc.GetFirstPage();
    CPicLayer* layer = FirstLayer(scene, u"Texts", {1});
    AddText(layer, CPicText::textStatic, u"Hello, movie!", 40, 30, 400, 28);
    CPicText* selectable = AddText(layer, CPicText::textStatic, u"Select me", 40, 90, 300, 14);
    selectable->editFlags |= CPicText::kSelectableStatic;
    CPicText* vertical = AddText(layer, CPicText::textStatic, u"縦書き", 480, 30, 200, 20);
    // AddText has already laid the text out in horizontal lines. Turning its styles to vertical
    // makes that layout stale, so the text is marked as changed and composed once more below.
    for (CTextStyle& style : vertical->styles) {
        style.orientation = 1;
        style.ideographic = 1;
    }
    vertical->InvalChars(0, 0xffff);
    vertical->Compose(false);
    CPicText* score = AddText(layer, CPicText::textDynamic, u"Score: 0", 40, 140, 300, 16);
    score->instanceName = u"scoreField";
    CPicText* name = AddText(layer, CPicText::textInput, u"Your name", 40, 190, 300, 16);
    name->instanceName = u"nameField";
    name->maxLength = 24;
    // The angle brackets are plain characters of the text, not markup, since AddText inserts it as
    // it stands. A field rendered as HTML has to carry them in escaped form for them to show,
    // which makes this text a test of that step. The flags are added with |= so that those of a
    // new field remain.
    CPicText* html = AddText(layer, CPicText::textDynamic, u"Bold <and> plain", 40, 240, 400, 16);
    html->editFlags |= CPicText::kRenderAsHTML | CPicText::kMultiline;
    CPicText* smooth = AddText(layer, CPicText::textStatic, u"Smooth caption", 40, 300, 400, 18);
    for (CTextStyle& style : smooth->styles)
        style.antiAlias.mode = 1;
    TargetPlayer10(doc);
    doc.WritePublishProfileInt(u"Vector", u"Compress Movie", 0);
}

// Accessibility: a menu clip instance named menu with its accessible name
// and description, the movie's own accessible name, and beside the
// document an ActionScript 2 class file (com/kp/Greeter.as) of the kind a
// class path holds.
void BuildAccess(CSketchDoc& doc)
{
    CDocumentPage* menu = AddSymbol(doc, u"Menu", CDocumentPage::kMovieClip);
    const SHAPE_FILL blue = Solid(0xFF2255CC);
    AddRect(Drawing(menu->GetContent()->GetLayerFromIndex(0), 0), Px(0, 0, 160, 40), &blue);
    CPicLayer* layer = FirstLayer(doc.GetFirstPage(), u"Layer 1", {1});
    // The menu is drawn from its top left corner, 160 by 40 pixels, so placing it at (195, 180)
    // centres it on (275, 200).
    CPicSymbol* instance = PlaceSymbol(layer, 0, menu, 2, u"menu", 195, 180);
    instance->GetCAccessibleInfo()->SetAccessibiltyInfoDirect(false, u"Intro", u"The introduction menu", u"", u"",
                                                              false, false);
    doc.GetAccessibleInfo().SetAccessibiltyInfoDirect(false, u"Access example", u"", u"", u"", false, false);
    TargetPlayer10(doc);
    doc.WritePublishProfileInt(u"Vector", u"Compress Movie", 0);
}

// The folders follow the package, as the compiler looks for com.kp.Greeter in com/kp/Greeter.as.
// It runs after the save, because saving replaces what the folder held. Binary mode keeps the line
// ends the same on every platform.
void WriteAccessClass(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder / "com" / "kp");
    std::ofstream(folder / "com" / "kp" / "Greeter.as", std::ios::binary)
        << "class com.kp.Greeter {\n"
           "    var who:String;\n"
           "    function Greeter(name:String) { who = name; }\n"
           "    function greet():String { return \"Hello, \" + who; }\n"
           "}\n";
}

// An ActionScript 3 movie of one frame: its script, and a rectangle of
// one colour; the hosted compiler makes its timeline's class.
void BuildOneFrameAS3(CSketchDoc& doc, const char16_t* script, uint32_t color, const SRECT& rect)
{
    CDocumentPage* scene = doc.GetFirstPage();
    CPicLayer* layer = FirstLayer(scene, u"Layer 1", {1});
    layer->FindFrame(0)->Actions().SetActionText(script);
    const SHAPE_FILL fill = Solid(color);
    AddRect(Drawing(layer, 0), rect, &fill);
    doc.WritePublishProfileInt(u"Vector", u"Version", 10);
    doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3);
    doc.WritePublishProfileInt(u"Vector", u"Compress Movie", 0);
}

// The document class Main, a class file beside the document, traces from
// its constructor; the first frame traces and stops.
void BuildHelloAS3(CSketchDoc& doc)
{
    BuildOneFrameAS3(doc, u"trace(\"frame1\"); stop();", 0xFF33AA55, Px(200, 150, 350, 250));
    doc.WritePublishProfileString(u"Vector", u"DocumentClass", u"Main");
    // The path "." stands for the document's own folder, which is where WriteHelloAS3Class puts
    // Main.as. The class name, the file name and this path have to agree for the compiler to find
    // the document class.
    doc.WritePublishProfileString(u"Vector", u"AS3 Package Paths", u".");
}

// The player's classes are written under the program's package root.
void WriteHelloAS3Class(const std::filesystem::path& folder)
{
    std::ofstream(folder / "Main.as", std::ios::binary) << "package {\n"
                                                          "    import kesto.display.MovieClip;\n"
                                                          "\n"
                                                          "    public class Main extends MovieClip {\n"
                                                          "        public function Main() {\n"
                                                          "            trace(\"hello as3\");\n"
                                                          "        }\n"
                                                          "    }\n"
                                                          "}\n";
}

// A component: the movie clip "Gauge" whose component class is ui.Gauge
// (its setters trace), with four parameters (a number, a text, a choice and
// a ui.Marks collection of ui.Mark items), and its instance gauge1 setting each of
// them. The symbol is linked to the class (exported in the first frame), so
// the movie names it in its symbol classes.
// Each parameter's identifier is fixed (the folder stores it), so that the
// example is written the same every time.
NameValueInfo GaugeParameter(const char16_t* name, ValueInfo::ValueType type, const char16_t* value,
                             const char16_t* id)
{
    NameValueInfo p;
    p.m_uuid.FromText(CString(id));
    p.m_name = CString(name);
    p.m_variable = CString(name);
    p.m_value.SetType(type);
    // For a list the choices are added first and the chosen one is set in the last branch, which
    // lists share with numbers and texts. So mode holds the choices linear and log with linear
    // picked.
    if (type == ValueInfo::kValueTypeList) {
        for (const char16_t* choice : {u"linear", u"log"})
            p.m_value.AddValue(CString(choice), ValueInfo::kValueTypeList);
    }
    // A collection takes no value, so the one passed in is ignored. Instead it names its classes
    // and describes the fields of an item. The order counts: label is attribute 0 and at is
    // attribute 1, and BuildComponents sets them by these numbers.
    if (type == ValueInfo::kValueTypeCollection) {
        p.m_value.m_collectionClass = CString(u"ui.Marks");
        p.m_value.m_collectionItem = CString(u"ui.Mark");
        p.m_value.m_identifier = CString(u"label");
        p.m_value.AddCollectionItemAttribute(CString(u"label"), CString(), ValueInfo::kValueTypeString, CString(),
                                             false);
        p.m_value.AddCollectionItemAttribute(CString(u"at"), CString(u"0"), ValueInfo::kValueTypeNumber, CString(),
                                             false);
    } else {
        p.m_value.SetValue(CString(value));
    }
    return p;
}

// The parameters are defined once on the symbol and then copied to the instance, which gets values
// of its own. The class name is given both to the component definition and to the linkage, and the
// two must stay the same.
void BuildComponents(CSketchDoc& doc)
{
    CDocumentPage* gauge = AddSymbol(doc, u"Gauge", CDocumentPage::kMovieClip);
    const SHAPE_FILL grey = Solid(0xFF556677);
    AddRect(Drawing(gauge->GetContent()->GetLayerFromIndex(0), 0), Px(0, 0, 120, 40), &grey);
    CPropertySymbol& definition = gauge->GetPropertySymbol();
    definition.SetActionScriptClass(CString(u"ui.Gauge"));
    definition.SetVisibleAsComponent(true);
    CLinkageProps* linkage = gauge->GetLinkageProps();
    linkage->SetLinkageType(CLinkageProps::kExported);
    linkage->SetExportType(CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame);
    linkage->SetIdentifier(u"ui.Gauge");
    linkage->SetClassname(CString(u"ui.Gauge"));
    CUserProps& parameters = definition.m_userProps;
    // The order here fixes the index of each parameter: 0 maximum, 1 label, 2 mode, 3 marks. The
    // instance's values below are set by these numbers, so a parameter added in the middle shifts
    // them.
    for (const NameValueInfo& p :
         {GaugeParameter(u"maximum", ValueInfo::kValueTypeNumber, u"100", u"9a6c1d20-5b7e-4f31-8c02-6d1e0a4b7f01"),
          GaugeParameter(u"label", ValueInfo::kValueTypeString, u"", u"9a6c1d20-5b7e-4f31-8c02-6d1e0a4b7f02"),
          GaugeParameter(u"mode", ValueInfo::kValueTypeList, u"linear", u"9a6c1d20-5b7e-4f31-8c02-6d1e0a4b7f03"),
          GaugeParameter(u"marks", ValueInfo::kValueTypeCollection, u"", u"9a6c1d20-5b7e-4f31-8c02-6d1e0a4b7f04")})
        parameters.Push(&p);
    parameters.m_listFlag = 1;

    CPicLayer* layer = FirstLayer(doc.GetFirstPage(), u"Layer 1", {1});
    CPicSymbol* gauge1 = PlaceSymbol(layer, 0, gauge, 2, u"gauge1", 200, 180);
    CPropertyInstance& component = gauge1->GetPropertyInstance();
    // Brings the symbol's parameters over to the instance. It has to come after the last one is
    // pushed and before the values are reached by index, as those entries come from the
    // definition.
    component.SynchronizeParameters();
    CUserProps& values = component.m_instanceProps;
    values[0].m_value.SetValue(CString(u"50"));
    values[1].m_value.SetValue(CString(u"Fuel"));
    values[2].m_value.SetValue(CString(u"log"));
    ValueInfo& marks = values[3].m_value;
    for (const char16_t* label : {u"empty", u"full"}) {
        // An item is added empty and then filled, so its index is the count less one: 0 for
        // "empty" and 1 for "full". Attribute 0 is the label.
        marks.AddCollectionItem();
        marks.SetCollectionItemValue(marks.GetCollectionItemCount() - 1, 0, CString(label));
    }
    // Gives the second mark, "full", its position of 50. The first mark gets no position here and
    // is left with what the item description provides.
    marks.SetCollectionItemValue(1, 1, CString(u"50"));
    // The values were changed in place through references, which the list has no part in, so its
    // change version is moved on by hand.
    values.UpdateChangeVersion();
    doc.WritePublishProfileInt(u"Vector", u"Version", 10);
    doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3);
    doc.WritePublishProfileInt(u"Vector", u"Compress Movie", 0);
    doc.WritePublishProfileString(u"Vector", u"AS3 Package Paths", u".");
}

// The component's classes beside the document: each setter traces.
void WriteComponentsClasses(const std::filesystem::path& folder)
{
    // The folder ui follows the package name. Each setter has the name of a parameter in
    // BuildComponents, and the two sides must be renamed together. As each setter traces, running
    // the movie shows which values reached the component.
    std::filesystem::create_directories(folder / "ui");
    std::ofstream(folder / "ui" / "Gauge.as", std::ios::binary)
        << "package ui {\n"
           "    import kesto.display.MovieClip;\n"
           "\n"
           "    public class Gauge extends MovieClip {\n"
           "        [Inspectable(defaultValue=\"100\")]\n"
           "        public function set maximum(value:Number):void { trace(\"maximum=\" + value); }\n"
           "        public function get maximum():Number { return 0; }\n"
           "        [Inspectable(defaultValue=\"\")]\n"
           "        public function set label(value:String):void { trace(\"label=\" + value); }\n"
           "        public function get label():String { return \"\"; }\n"
           "        [Inspectable(enumeration=\"linear,log\", defaultValue=\"linear\")]\n"
           "        public function set mode(value:String):void { trace(\"mode=\" + value); }\n"
           "        public function get mode():String { return \"\"; }\n"
           "        [Collection(collectionClass=\"ui.Marks\", collectionItem=\"ui.Mark\", identifier=\"label\")]\n"
           "        public function set marks(value:Array):void { trace(\"marks=\" + value.length); }\n"
           "        public function get marks():Array { return []; }\n"
           "    }\n"
           "}\n";
    // The collection the movie builds for marks: items are added one by one.
    std::ofstream(folder / "ui" / "Marks.as", std::ios::binary)
        << "package ui {\n"
           "    public dynamic class Marks extends Array {\n"
           "        public function addItem(item:Object):void { push(item); }\n"
           "    }\n"
           "}\n";
    // The fields label and at are the two attributes that GaugeParameter describes for an item of
    // marks, with the same names and types.
    std::ofstream(folder / "ui" / "Mark.as", std::ios::binary)
        << "package ui {\n"
           "    public class Mark {\n"
           "        [Inspectable] public var label:String;\n"
           "        [Inspectable] public var at:Number;\n"
           "    }\n"
           "}\n";
}

// The first movie to test: a red rectangle, and a first frame that says
// hello in the Output panel.
void BuildHello(CSketchDoc& doc)
{
    // Needs no document class and so no files beside the document, unlike HelloAS3.
    BuildOneFrameAS3(doc, u"trace(\"hello\");", 0xFFFF0000, Px(175, 125, 375, 275));
}

// A symbol instance of a movie clip, named, at (x, y) pixels on the
// layer's first keyframe, given a motion tween over the keyframe that moves
// it by (dx, dy) pixels up to the tween's last frame.
CPicSymbol* TweenedClip(CPicLayer* layer, CDocumentPage* symbol, const char16_t* name, int x, int y, int dx, int dy,
                        bool threeD)
{
    layer->SetAnimationType(1);
    auto* instance = new CPicSymbol(false);
    CPicFrame* key = layer->FindFrame(0);
    key->AddChild(instance, CPicObj::kLast);
    instance->Attach(symbol);
    instance->SetBehavior(2);
    instance->SetInstanceName(name);
    MATRIX at;
    MatrixIdentity(&at);
    at.tx = x * kTwip;
    at.ty = y * kTwip;
    instance->SetMatrix(&at);
    int last = 0;
    // The new motion object takes over the keyframe's span and fills in last and selection,
    // neither of which is needed afterwards. If it cannot be made, the instance is still returned,
    // placed and named but without a tween.
    CFrameSelection selection;
    if (!key->CreateNewMotionObject(nullptr, last, selection))
        return instance;
    if (threeD)
        key->ConvertMotionObject2Dto3D(false);
    MATRIX move;
    MatrixIdentity(&move);
    // The move is a distance from the start and not an end position. It is applied at the last
    // frame of the span: frame 0 with a duration of 10 gives 0 + 10 - 1 = 9. For the box, starting
    // at x 100 with dx 300, that is an end at x 400.
    move.tx = dx * kTwip;
    move.ty = dy * kTwip;
    key->ApplyTransformToMotionObject(&move, false, false, true, key->FrameNum() + key->GetDuration() - 1, false,
                                      true, false);
    // The end pose has just changed, so the poses of the frames between are worked out anew.
    key->CalcMotionObjectBetween(0, -1);
    return instance;
}

// Motion played by generated code: a box in a 3D motion tween (placed once;
// the motion library moves it), a ball in a 2D motion tween named "spin"
// and a second box, "glow", in a 3D tween that skews it by 30 degrees,
// blurs it from 0 to 20 pixels, strengthens its red glow from 1 to 3 and
// tints it fully red, all over ten frames; frame 5 traces what they show,
// frame 10 stops.
void BuildMotion(CSketchDoc& doc)
{
    CDocumentPage* box = AddSymbol(doc, u"Box", CDocumentPage::kMovieClip);
    const SHAPE_FILL blue = Solid(0xFF2255CC);
    AddRect(Drawing(box->GetContent()->GetLayerFromIndex(0), 0), Px(-40, -40, 40, 40), &blue);
    CDocumentPage* ball = AddSymbol(doc, u"Ball", CDocumentPage::kMovieClip);
    const SHAPE_FILL orange = Solid(0xFFFF8800);
    AddOval(Drawing(ball->GetContent()->GetLayerFromIndex(0), 0), Px(-20, -20, 20, 20), &orange);

    CDocumentPage* scene = doc.GetFirstPage();
    CPicLayer* boxLayer = FirstLayer(scene, u"Box", {10});
    TweenedClip(boxLayer, box, u"box", 100, 150, 300, 0, true);
    CPicLayer* ballLayer = AddLayer(scene, u"Ball", {10});
    TweenedClip(ballLayer, ball, u"ball", 60, 300, 360, 0, false);
    ballLayer->FindFrame(0)->SetTweenInstanceName(u"spin");
    CPicLayer* glowLayer = AddLayer(scene, u"Glow", {10});
    // A tween with no movement. It is made so that the keyframe has a motion object, on which the
    // skew, filters and tint below can be set.
    TweenedClip(glowLayer, box, u"glow", 300, 100, 0, 0, true);
    CPicFrame* glowKey = glowLayer->FindFrame(0);
    if (KestoMotion::CKestoAnimationCore* motion = glowKey->GetAnimationCore()) {
        // Motion properties are keyed by motion time and not by frame, so the first and last of
        // the ten frames, 0 and 9, are converted once. Each property below gets a value at both,
        // and the frames between are interpolated. If the steps are even, frame index 4 is 4/9 of
        // the way, with a skew of about 13.3 degrees.
        const auto first = glowKey->MotionTimeOfFrame(0);
        const auto last = glowKey->MotionTimeOfFrame(9);
        motion->SetSkewX(first, 0);
        motion->SetSkewX(last, 30);
        KestoMotion::BasicRGBAColor red;
        red.SetColor(0xFF, 0x00, 0x00, 0xFF);
        unsigned blur = 0, glow = 0;
        // AddFilter hands back the number of the new filter, which the value calls need. The blur
        // is added before the glow, so the script below finds the blur as filters[0] and the glow
        // as filters[1]; swapping the two breaks its trace.
        if (motion->AddFilter(u"Blur_Filter", blur)) {
            motion->SetBlurFilterValues(blur, first, 0, 0, 1);
            motion->SetBlurFilterValues(blur, last, 20, 20, 1);
        }
        if (motion->AddFilter(u"Glow_Filter", glow)) {
            motion->SetGlowFilterValues(glow, first, 8, 8, 100, red, false, false, 1);
            motion->SetGlowFilterValues(glow, last, 8, 8, 300, red, false, false, 1);
        }
        if (motion->SetColorTransform(u"Tint_ColorXform")) {
            motion->SetTintValues(first, 0, red);
            motion->SetTintValues(last, 100, red);
        }
        // TweenedClip worked out the frames between before the skew, filters and tint were there,
        // so it is done again now that they are.
        glowKey->CalcMotionObjectBetween(0, -1);
    }
    // Durations {4, 5, 1} put keyframes at 0, 4 and 9. Counted from 1 as the movie does, the last
    // two are frame 5 in the middle of the motion and frame 10 at its end.
    CPicLayer* actions = AddLayer(scene, u"Actions", {4, 5, 1});
    actions->FindFrame(4)->Actions().SetActionText(
        u"trace(\"box x \" + box.x);\ntrace(\"ball x \" + ball.x);\n"
        u"var glowSkew:Number = glow.transform.matrix3D ? glow.transform.matrix3D.rawData[4] : glow.transform.matrix.c;\n"
        u"trace(\"glow \" + glowSkew + \" \" + glow.filters.length + \" \" + glow.filters[0].blurX + \" \" + "
        u"glow.filters[1].strength + \" \" + glow.transform.colorTransform.redOffset);");
    // Without the stop the movie would go back to frame 1 and write the traces of frame 5 again on
    // every pass.
    actions->FindFrame(9)->Actions().SetActionText(u"stop();");
    doc.WritePublishProfileInt(u"Vector", u"Version", 10);
    doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3);
    doc.WritePublishProfileInt(u"Vector", u"Compress Movie", 0);
}

// One row of the examples table. The name serves as folder name, file name and title, so it must
// suit a file system and be unique, as writing an example first clears its folder. The build
// function gets a new document with a publish profile. The saved function may be left empty and is
// tested before it is called.
struct Example {
    const char* name;
    std::function<void(CSketchDoc&)> build;
    // Runs once the document is saved in its folder.
    std::function<void(const std::filesystem::path& folder)> saved = {};
};

// The Import example's image files join its saved folder.
void MoveImportSources(const std::filesystem::path& folder)
{
    // Both paths lie under the same root, so this is a plain rename within it. A failure is put
    // into the error code and not thrown. After the move the old path is gone, and the clean-up
    // that follows in WriteExamples finds nothing to delete.
    std::error_code error;
    if (!ImportSourcesFolder().empty())
        std::filesystem::rename(ImportSourcesFolder(), folder / "sources", error);
}

// The order of the rows is the order in which examples are written and listed. The table is made
// on the first call and then kept, so references to its rows stay good.
const std::vector<Example>& Examples()
{
    static const std::vector<Example> examples = {
        {"Shapes", BuildShapes},
        {"Mask", BuildMask},
        {"Tween", BuildTween},
        {"Filters", BuildFilters},
        {"Effects", BuildEffects},
        {"Bitmap", BuildBitmap},
        {"Media", BuildMedia},
        {"Text", BuildText},
        {"TextTool", BuildTextTool},
        {"TextFields", BuildTextFields},
        {"Import", BuildImport, MoveImportSources},
        {"Access", BuildAccess, WriteAccessClass},
        {"HelloAS3", BuildHelloAS3, WriteHelloAS3Class},
        {"Components", BuildComponents, WriteComponentsClasses},
        {"Motion", BuildMotion},
        {"Hello", BuildHello},
    };
    return examples;
}

// The category is the folder and the name is the file inside it. Both are shown as they stand,
// spaces included.
struct Template {
    const char* category;
    const char* name;
    int width;   // pixels
    int height;
    uint32_t color;   // of the band across the stage's top quarter
    const char16_t* description;
};

const std::vector<Template>& Templates()
{
    static const std::vector<Template> templates = {
        {"Advertising", "Leaderboard", 728, 90, 0xFF336699,
         u"A 728 x 90 pixel banner for the top or the foot of a web page."},
        {"Advertising", "Skyscraper", 160, 600, 0xFF993333, u"A 160 x 600 pixel banner for the side of a web page."},
        {"Vaylo for Android", "Phone Portrait", 480, 800, 0xFF339966,
         u"A 480 x 800 pixel stage for a phone held upright."},
    };
    return templates;
}

} // namespace

// The path is given its styles in a shape of its own and then merged into the keyframe's shape, so
// the style indexes used here belong to temp alone. The path is freed at the end, and the caller
// must not use it afterwards. A null fill or line leaves that part out.
void AddPath(CPicShape* shape, PATH* path, const SHAPE_FILL* fill, const SHAPE_LINE* line)
{
    SHAPE temp;
    ShapeInit(&temp, nullptr);
    SHAPE_LINE none;
    ShapeEmptyLine(&none);
    SHAPE_LINE lineCopy = line ? *line : none;
    // Index 0 stands for no line. The styles are copied first because the lookups take a pointer
    // they may write through, while the caller's styles are const.
    const uint16_t lineIndex = line ? ShapeFindLine(&temp, &lineCopy) : 0;
    ShapeAddPath(&temp, path, lineIndex, 0, 0);
    if (fill) {
        SHAPE_FILL fillCopy = *fill;
        ShapePathFill(&temp, ShapeFindFill(&temp, &fillCopy), 1);
    }
    ShapeMerge(&temp, &shape->shape, 3);
    ShapeSimplify(&shape->shape);
    ShapeFree(&temp);
    PathFree(path);
}

std::vector<std::string> ExampleNames()
{
    std::vector<std::string> names;
    for (const Example& e : Examples())
        names.push_back(e.name);
    return names;
}

// Goes through all examples even when one fails. Each failure is written to err with the example's
// name, and the result is false if there was one.
bool WriteExamples(const std::string& root, std::ostream& err)
{
    ObjectStoreClassInit();
    bool ok = true;
    for (const Example& e : Examples()) {
        const std::filesystem::path folder = std::filesystem::path(root) / e.name;
        std::error_code ignored;
        // Clears what an earlier run left, so that a file no longer written does not linger.
        // Errors here are ignored, while create_directories below takes no error code and throws
        // when it cannot make the folder.
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::create_directories(folder);
        // Each example gets a hidden folder of its own beside the document folders, such as
        // ".Import-sources". It cannot lie inside the document's folder, as the save would wipe
        // it. Only the Import builder fills it.
        ImportSourcesFolder() = std::filesystem::path(root) / ("." + std::string(e.name) + "-sources");
        std::filesystem::remove_all(ImportSourcesFolder(), ignored);
        CSketchDoc doc;
        if (!doc.OnNewDocument()) {
            err << e.name << ": cannot make a new document\n";
            ok = false;
            continue;
        }
        // The builders write publish settings, which belong to a profile, so there has to be one
        // before build runs.
        if (doc.GetTotalProfiles() == 0)
            doc.AddProfile(u"Default");
        e.build(doc);
        doc.SetFolderFormat(true);
        // Titled as its file, as a saved document is: the profile's default
        // output names follow the title.
        doc.SetTitle(CString::FromUtf8(std::string(e.name) + ".xks"));
        const std::string path = (folder / (std::string(e.name) + ".xks")).string();
        if (!doc.WriteXKS(CString::FromUtf8(path))) {
            err << e.name << ": cannot save " << path << "\n";
            ok = false;
        } else if (e.saved) {
            // Runs only after a good save, since the files it adds belong to a document that is
            // there.
            e.saved(folder);
        }
        std::filesystem::remove_all(ImportSourcesFolder(), ignored);
        doc.FreeTransactions(0);
    }
    return ok;
}

// The paths are relative to the root and have to match what WriteTemplates puts together, for
// instance "Advertising/Leaderboard.ksa".
std::vector<std::string> TemplatePaths()
{
    std::vector<std::string> paths;
    for (const Template& t : Templates())
        paths.push_back(std::string(t.category) + "/" + t.name + ".ksa");
    return paths;
}

bool WriteTemplates(const std::string& root, std::ostream& err)
{
    ObjectStoreClassInit();
    bool ok = true;
    for (const Template& t : Templates()) {
        const std::filesystem::path folder = std::filesystem::path(root) / t.category;
        std::filesystem::create_directories(folder);
        const std::filesystem::path path = folder / (std::string(t.name) + ".ksa");
        std::error_code ignored;
        // Only the one file is removed and not the folder, because templates of the same category
        // share it; clearing the folder would delete the ones written just before.
        std::filesystem::remove(path, ignored);
        CSketchDoc doc;
        if (!doc.OnNewDocument()) {
            err << t.name << ": cannot make a new document\n";
            ok = false;
            continue;
        }
        if (doc.GetTotalProfiles() == 0)
            doc.AddProfile(u"Default");
        doc.SetPaperBounds(Px(0, 0, t.width, t.height));
        const SHAPE_FILL band = Solid(t.color);
        // The band is a quarter of the stage's height, rounded to the nearest pixel by adding 2
        // before the division: 90 gives 92 / 4 = 23, and 600 gives 150. It starts at the top left
        // corner and is as wide as the stage.
        AddRect(Drawing(FirstLayer(doc.GetFirstPage(), u"Layer 1", {1}), 0), Px(0, 0, t.width, (t.height + 2) / 4),
                &band);
        doc.SetTemplateDescription(CString(t.description));
        doc.SetTemplatePreviewFrame(0);
        // A template is a single file, unlike the examples, which are saved as folders.
        doc.SetFolderFormat(false);
        doc.SetTitle(CString::FromUtf8(std::string(t.name) + ".ksa"));
        if (!doc.WriteXKS(CString::FromUtf8(path.string()))) {
            err << t.name << ": cannot save " << path.string() << "\n";
            ok = false;
        }
        doc.FreeTransactions(0);
    }
    return ok;
}

} // namespace kestoexamples
