// 第十九课：new[] 和 delete[]
// 用 new[] 创建的对象数组必须用 delete[] 释放，每个元素都会调用析构函数
#include <iostream>
using namespace std;

class Pixel
{
    static int count;   // 用来给每个像素编号
    int no;
public:
    Pixel()
    {
        no = ++count;
        cout << "像素 " << no << " 构造" << endl;
    }
    ~Pixel()
    {
        cout << "像素 " << no << " 析构" << endl;
    }
};
int Pixel::count = 0;

int main()
{
    int n = 4;
    Pixel *pic = new Pixel[n];
    cout << "创建了 " << n << " 个像素" << endl;
    delete[] pic;   // 不能写成 delete pic; 那样是未定义行为
    cout << "全部释放完毕" << endl;
    system("pause");
    return 0;
}
