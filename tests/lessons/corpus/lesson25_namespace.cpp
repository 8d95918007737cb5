// 第二十五课：名字空间中的对象
// 名字空间中的对象和全局对象一样，是静态存储期：main 之前构造，main 之后析构
#include <iostream>
#include <string>
using namespace std;

class Config
{
    string name;
public:
    Config(string n) : name(n) { cout << "加载配置：" << name << endl; }
    ~Config() { cout << "卸载配置：" << name << endl; }
    void print() const { cout << "当前配置：" << name << endl; }
};

// Constructed before main, so "加载配置：全局默认" is the first line printed.
Config globalConfig("全局默认");

namespace school
{
    Config config("学校配置");   // 名字空间 school 中的对象
}

int main()
{
    cout << "进入 main" << endl;
    school::config.print();
    globalConfig.print();
    cout << "离开 main" << endl;
    // With no pause before returning, both unloading lines print right after "离开 main".
    return 0;
}
// 在同一个源文件中，这类对象按定义的先后顺序构造（先 globalConfig，后 school::config），
// 按相反的顺序析构。
