/*
 * Helpers for the options dialog that need no window: a fixed port per proxy type, port clamping,
 * e-mail masking, and the country, province and city lists. The country list is built once from a
 * '|'-joined string and cached in a function-local static. The province table pairs each name with
 * a comma-joined city string, so ProvinceNames and CitiesOf share one index: position i in
 * ProvinceNames is the row that CitiesOf(i) reads. Nothing here keeps mutable state.
 */
#include "chat/dialogs/options/OptionsRules.h"

#include <algorithm>

int ProxyDefaultPort(int proxyType)
{
    // Only types 1 and 2 have a suggested port, and every other value, including 0, maps to 0. For
    // example, ProxyDefaultPort(2) returns 808.
    switch (proxyType) {
    case 1: return 1080;
    case 2: return 808;
    default: return 0;
    }
}

// std::clamp needs low <= high, which 1 and 65535 satisfy. So 0 becomes 1, 70000 becomes 65535,
// and 8080 stays 8080.
int ClampPort(int port) { return std::clamp(port, 1, 65535); }

QString MaskedEmail(const QString& email)
{
    // Only the first '@' counts; indexOf gives -1 when there is none.
    const int at = email.indexOf(QLatin1Char('@'));
    return email.left(2) + QStringLiteral("...") + (at < 0 ? email : email.mid(at));
}

bool IsHomeCountry(const QString& country)
{
    // Matches the text exactly apart from case. The same literal is appended last in CountryNames,
    // so choosing that entry is what makes this return true.
    return country.compare(QStringLiteral("中华人民共和国"), Qt::CaseInsensitive) == 0;
}

QStringList CountryNames()
{
    // The lambda runs only on the first call. C++ initializes a function-local static once even
    // with concurrent callers, and later calls return the cached list.
    static const QStringList names = [] {
        // Splitting on '|' gives one entry per country in alphabetical order, so no name may
        // contain '|' itself.
        QStringList list = QStringLiteral(
            "Afghanistan|Aland Islands|Albania|Algeria|American Samoa|Andorra|Angola|Anguilla|Antarctica|Antigua and Barbuda|"
            "Argentina|Armenia|Aruba|Australia|Austria|Azerbaijan|Bahamas|Bahrain|Bangladesh|Barbados|Belarus|"
            "Belgium|Belize|Benin|Bermuda|Bhutan|Bolivia|Bosnia and Herzegovina|Botswana|Bouvet Island|Brazil|"
            "British Indian Ocean Territory|Brunei Darussalam|Bulgaria|Burkina Faso|Burundi|Cambodia|Cameroon|"
            "Canada|Cape Verde|Cayman Islands|Central African Republic|Chad|Chile|Christmas Island|"
            "Cocos (Keeling) Islands|Colombia|Comoros|Congo|Cook Islands|Costa Rica|Cote d'Ivoire|Croatia|Cuba|"
            "Cyprus|Czech Republic|Democratic Republic of the Congo|Denmark|Djibouti|Dominica|Dominican Republic|"
            "East Timor|Ecuador|Egypt|El Salvador|Equatorial Guinea|Eritrea|Estonia|Ethiopia|Falkland Islands|"
            "Faroe Islands|Fiji|Finland|France|French Guiana|French Polynesia|French Southern Territories|Gabon|"
            "Gambia|Georgia|Germany|Ghana|Gibraltar|Greece|Greenland|Grenada|Guadeloupe|Guam|Guatemala|Guernsey|Guinea|"
            "Guinea-Bissau|Guyana|Haiti|Heard and McDonald Islands|Honduras|Hungary|Iceland|India|Indonesia|Iran|"
            "Iraq|Ireland|Isle of Man|Israel|Italy|Jamaica|Japan|Jersey|Jordan|Kazakhstan|Kenya|Kiribati|Kuwait|Kyrgyzstan|Laos|"
            "Latvia|Lebanon|Lesotho|Liberia|Libya|Liechtenstein|Lithuania|Luxembourg|Macedonia|Madagascar|Malawi|"
            "Malaysia|Maldives|Mali|Malta|Marshall Islands|Martinique|Mauritania|Mauritius|Mayotte|Mexico|"
            "Micronesia|Moldova|Monaco|Mongolia|Montserrat|Morocco|Mozambique|Myanmar|Namibia|Nauru|Nepal|"
            "Netherlands|Netherlands Antilles|New Caledonia|New Zealand|Nicaragua|Niger|Nigeria|Niue|"
            "Norfolk Island|North Korea|Northern Mariana Islands|Norway|Oman|Pakistan|Palau|Palestine|Panama|"
            "Papua New Guinea|Paraguay|Peru|Philippines|Pitcairn|Poland|Portugal|Puerto Rico|Qatar|Reunion|"
            "Romania|Russian Federation|Rwanda|Saint Helena|Saint Kitts and Nevis|Saint Lucia|"
            "Saint Pierre and Miquelon|Saint Vincent and the Grenadines|Samoa|San Marino|Sao Tome and Principe|"
            "Saudi Arabia|Senegal|Serbia and Montenegro|Seychelles|Sierra Leone|Singapore|Slovakia|Slovenia|"
            "Solomon Islands|Somalia|South Africa|South Georgia|South Korea|Spain|Sri Lanka|Sudan|Suriname|"
            "Svalbard and Jan Mayen|Swaziland|Sweden|Switzerland|Syria|Tajikistan|Tanzania|Thailand|Togo|Tokelau|"
            "Tonga|Trinidad and Tobago|Tunisia|Turkey|Turkmenistan|Turks and Caicos Islands|Tuvalu|Uganda|Ukraine|"
            "United Arab Emirates|United Kingdom|United States|United States Minor Outlying Islands|Uruguay|Uzbekistan|Vanuatu|Vatican City|Venezuela|"
            "Vietnam|Virgin Islands (British)|Virgin Islands (U.S.)|Wallis and Futuna|Western Sahara|Yemen|Zambia|"
            "Zimbabwe").split(QLatin1Char('|'));
        // Added after the split, so this entry comes last rather than in its alphabetical place.
        list << QStringLiteral("中华人民共和国");
        return list;
    }();
    // Returned by value; QStringList is implicitly shared, so this copy does not duplicate the
    // strings.
    return names;
}

// Provinces and their cities (or districts), one row each, in list order.
static const char* const kProvinces[][2] = {
    {"安徽省", "安庆市,蚌埠市,亳州市,池州市,滁州市,阜阳市,合肥市,淮北市,淮南市,黄山市,六安市,马鞍山市,宿州市,铜陵市,芜湖市,宣城市"},
    {"北京", "东城区,西城区,朝阳区,丰台区,石景山区,海淀区,门头沟区,房山区,通州区,顺义区,昌平区,大兴区,怀柔区,平谷区,密云县,延庆县"},
    {"福建省", "福州市,龙岩市,南平市,宁德市,莆田市,泉州市,三明市,厦门市,漳州市"},
    {"甘肃省", "白银市,定西市,甘南藏族自治州,嘉峪关市,金昌市,酒泉市,兰州市,临夏回族自治州,陇南市,平凉市,庆阳市,天水市,武威市,张掖市"},
    {"广东省", "潮州市,东莞市,佛山市,广州市,河源市,惠州市,江门市,揭阳市,茂名市,梅州市,清远市,汕头市,汕尾市,韶关市,深圳市,阳江市,云浮市,湛江市,肇庆市,中山市,珠海市"},
    {"广西省", "百色市,北海市,崇左市,防城港市,贵港市,桂林市,河池市,贺州市,来宾市,柳州市,南宁市,钦州市,梧州市,玉林市"},
    {"贵州省", "安顺市,毕节地区,贵阳市,六盘水市,黔东南苗族侗族自治州,黔南布依族苗族自治州,黔西南布依族苗族自治州,铜仁地区,遵义市"},
    {"海南省", "海口市,三亚市,五指山市,琼海市,儋州市,文昌市,万宁市,东方市"},
    {"河北省", "保定市,沧州市,承德市,邯郸市,衡水市,廊坊市,秦皇岛市,石家庄市,唐山市,邢台市,张家口市"},
    {"河南省", "安阳市,鹤壁市,焦作市,开封市,洛阳市,漯河市,南阳市,平顶山市,濮阳市,三门峡市,商丘市,新乡市,信阳市,许昌市,郑州市,周口市,驻马店市,济源市"},
    {"黑龙江省", "大庆市,大兴安岭地区,哈尔滨市,鹤岗市,黑河市,鸡西市,佳木斯市,牡丹江市,七台河市,齐齐哈尔市,双鸭山市,绥化市,伊春市"},
    {"湖北省", "鄂州市,恩施土家族苗族自治州,黄冈市,黄石市,荆门市,荆州市,十堰市,随州市,武汉市,咸宁市,襄樊市,孝感市,宜昌市"},
    {"湖南省", "长沙市,常德市,郴州市,衡阳市,怀化市,娄底市,邵阳市,湘潭市,湘西土家族苗族自治州,益阳市,永州市,岳阳市,张家界市,株洲市"},
    {"吉林省", "白城市,白山市,长春市,吉林市,辽源市,四平市,松原市,通化市,延边朝鲜族自治州"},
    {"江苏省", "常州市,淮安市,连云港市,南京市,南通市,苏州市,宿迁市,泰州市,无锡市,徐州市,盐城市,扬州市,镇江市"},
    {"江西省", "抚州市,赣州市,吉安市,景德镇市,九江市,南昌市,萍乡市,上饶市,新余市,宜春市,鹰潭市"},
    {"辽宁省", "鞍山市,本溪市,朝阳市,大连市,丹东市,抚顺市,阜新市,葫芦岛市,锦州市,辽阳市,盘锦市,沈阳市,铁岭市,营口市"},
    {"内蒙古自治区", "阿拉善盟,巴彦淖尔市,包头市,赤峰市,鄂尔多斯市,呼和浩特市,呼伦贝尔市,通辽市,乌海市,乌兰察布市,锡林郭勒盟,兴安盟"},
    {"宁夏回族自治区", "固原市,石嘴山市,吴忠市,银川市,中卫市"},
    {"青海省", "果洛藏族自治州,海北藏族自治州,海东地区,海南藏族自治州,海西蒙古族藏族自治州,黄南藏族自治州,西宁市,玉树藏族自治州"},
    {"山东省", "滨州市,德州市,东营市,菏泽市,济南市,济宁市,莱芜市,聊城市,临沂市,青岛市,日照市,泰安市,威海市,潍坊市,烟台市,枣庄市,淄博市"},
    {"山西省", "长治市,大同市,晋城市,晋中市,临汾市,吕梁市,朔州市,太原市,忻州市,阳泉市,运城市"},
    {"陕西省", "安康市,宝鸡市,汉中市,商洛市,铜川市,渭南市,西安市,咸阳市,延安市,榆林市"},
    {"上海", "黄浦区,卢湾区,徐汇区,长宁区,静安区,普陀区,闸北区,虹口区,杨浦区,闵行区,宝山区,嘉定区,浦东新区,金山区,松江区,青浦区,南汇区,奉贤区,崇明县"},
    {"四川省", "阿坝藏族羌族自治州,巴中市,成都市,达州市,德阳市,甘孜藏族自治州,广安市,广元市,乐山市,凉山彝族自治州,泸州市,眉山市,绵阳市,内江市,南充市,攀枝花市,遂宁市,雅安市,宜宾市,资阳市,自贡市"},
    {"天津", "和平区,河东区,河西区,南开区,河北区,红桥区,塘沽区,汉沽区,大港区,东丽区,西青区,津南区,北辰区,武清区,宝坻区,宁河县,静海县,蓟县"},
    {"西藏自治区", "阿里地区,昌都地区,拉萨市,林芝地区,那曲地区,日喀则地区,山南地区"},
    {"新疆维吾尔自治区", "阿克苏地区,阿勒泰地区,巴音郭楞蒙古自治州,博尔塔拉蒙古自治州,昌吉回族自治州,哈密地区,和田地区,喀什地区,克拉玛依市,塔城地区,吐鲁番地区,乌鲁木齐市,伊犁哈萨克自治州"},
    {"云南省", "保山市,楚雄彝族自治州,大理白族自治州,德宏傣族景颇族自治州,迪庆藏族自治州,红河哈尼族彝族自治州,昆明市,丽江市,临沧市,怒江傈僳族自治州,普洱市,曲靖市,文山壮族苗族自治州,西双版纳傣族自治州,玉溪市,昭通市"},
    {"浙江省", "杭州市,湖州市,嘉兴市,金华市,丽水市,宁波市,衢州市,绍兴市,台州市,温州市,舟山市"},
    {"重庆", "渝中区,大渡口区,江北区,沙坪坝区,九龙坡区,南岸区,北碚区,万盛区,双桥区,渝北区,巴南区,万州区,涪陵区,黔江区,长寿区"},
    {"香港", "香港"},
    {"澳门", "澳门"},
    {"台湾", "台北市,高雄市,基隆市,台中市,台南市,新竹市,嘉义市"},
};

// Takes column 0 of each row in table order, so a name's index here is the row CitiesOf expects.
QStringList ProvinceNames()
{
    QStringList names;
    // The table holds UTF-8 byte strings, hence the conversion with fromUtf8.
    for (const auto& row : kProvinces)
        names << QString::fromUtf8(row[0]);
    return names;
}

QStringList CitiesOf(int provinceIndex)
{
    // std::size gives the row count at compile time. Negative or too-large indexes return an empty
    // list instead of reading past the table.
    if (provinceIndex < 0 || provinceIndex >= int(std::size(kProvinces)))
        return {};
    // Splits the comma-joined second column. A row with a single name, such as the last three,
    // yields a one-element list.
    return QString::fromUtf8(kProvinces[provinceIndex][1]).split(QLatin1Char(','));
}
